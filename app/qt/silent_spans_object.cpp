/*
 * Loads the marked spans of a recording and turns them into two things for QML: a list of maps,
 * one per span, and a one-line summary. Both are rebuilt from nothing on each reload, and one
 * signal then announces them together.
 */
#include "qt/silent_spans_object.h"

#include <QStringList>
#include <QVariantMap>

#include "storage/silent_spans.h"

namespace fsqt {

void SilentSpansObject::setRecording(const QString& name) {
    // There is no check for an equal name, so setting the same recording again reads its spans
    // anew.
    recording_ = name;
    reload();
}

void SilentSpansObject::reload() {
    spans_.clear();
    // What the marks stand for, short enough for the line under the seek bar: the plate when only
    // silences are marked, else the kinds.
    static const QString kKinds[] = {QStringLiteral("silent"), QStringLiteral("damaged"), QStringLiteral("other device"),
                                     QStringLiteral("two streams")};
    QStringList kinds;
    bool left = false, right = false, onlySilent = true;
    const std::vector<footstation::SilentSpan> loaded =
        recording_.isEmpty() ? std::vector<footstation::SilentSpan>{} : footstation::LoadSilentSpans(recording_.toStdString());
    for (const footstation::SilentSpan& s : loaded) {
        spans_.append(QVariantMap{{QStringLiteral("right"), s.right},
                                  {QStringLiteral("first"), static_cast<qint64>(s.first)},
                                  {QStringLiteral("end"), static_cast<qint64>(s.end)},
                                  {QStringLiteral("what"), QString::fromStdString(footstation::DescribeSpan(s))}});
        // The kind's numeric value is the index here, so kKinds must keep the order of
        // SilentSpan::Kind and gain an entry with each new kind.
        const QString& kind = kKinds[static_cast<int>(s.kind)];
        // Each kind is named once, in the order first met: spans with indices 1, 0, 1 give "▬
        // damaged · silent".
        if (!kinds.contains(kind)) kinds.append(kind);
        (s.right ? right : left) = true;
        onlySilent = onlySilent && s.kind == footstation::SilentSpan::Kind::Silent;
    }
    if (spans_.isEmpty())
        summary_.clear();
    else if (onlySilent)
        summary_ = QStringLiteral("▬ ") + (left && right ? QStringLiteral("a plate") : left ? QStringLiteral("left plate") : QStringLiteral("right plate")) +
                   QStringLiteral(" silent");
    else
        summary_ = QStringLiteral("▬ ") + kinds.join(QStringLiteral(" · "));
    // Sent last, when spans_ and summary_ already agree, and also when no span was found, so that
    // old marks disappear.
    emit changed();
}

}  // namespace fsqt
