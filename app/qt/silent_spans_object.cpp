#include "qt/silent_spans_object.h"

#include <QStringList>
#include <QVariantMap>

#include "storage/silent_spans.h"

namespace fsqt {

void SilentSpansObject::setRecording(const QString& name) {
    recording_ = name;
    reload();
}

void SilentSpansObject::reload() {
    spans_.clear();
    QStringList said;
    if (!recording_.isEmpty())
        for (const footstation::SilentSpan& s : footstation::LoadSilentSpans(recording_.toStdString())) {
            const QString what = QString::fromStdString(footstation::DescribeSpan(s));
            spans_.append(QVariantMap{{QStringLiteral("right"), s.right},
                                      {QStringLiteral("first"), static_cast<qint64>(s.first)},
                                      {QStringLiteral("end"), static_cast<qint64>(s.end)},
                                      {QStringLiteral("what"), what}});
            if (!said.contains(what)) said.append(what);
        }
    // Both plates silent read as one.
    const QString left = QStringLiteral("left plate silent"), right = QStringLiteral("right plate silent");
    if (said.contains(left) && said.contains(right)) {
        said[said.indexOf(left)] = QStringLiteral("a plate silent");
        said.removeAll(right);
    }
    summary_ = said.isEmpty() ? QString() : QStringLiteral("▬ ") + said.join(QStringLiteral(" · "));
    emit changed();
}

}  // namespace fsqt
