#include "qt/silent_spans_object.h"

#include <QVariantMap>

#include "storage/silent_spans.h"

namespace fsqt {

void SilentSpansObject::setRecording(const QString& name) {
    recording_ = name;
    reload();
}

void SilentSpansObject::reload() {
    spans_.clear();
    if (!recording_.isEmpty())
        for (const footstation::SilentSpan& s : footstation::LoadSilentSpans(recording_.toStdString()))
            spans_.append(QVariantMap{{QStringLiteral("right"), s.right},
                                      {QStringLiteral("first"), static_cast<qint64>(s.first)},
                                      {QStringLiteral("end"), static_cast<qint64>(s.end)}});
    emit changed();
}

}  // namespace fsqt
