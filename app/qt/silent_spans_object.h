#pragma once
// The spans of a recording in which a plate sent nothing (QML type SilentSpans), read from the
// side file beside its data file (storage/silent_spans.h) whenever `recording` is set: the review
// marks them, so that frozen values are not read as a still foot.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace fsqt {

class SilentSpansObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SilentSpans)
    Q_PROPERTY(QString recording READ recording WRITE setRecording NOTIFY changed)
    // Each span as {right: bool, first: int, end: int, what: string} (samples first … end − 1 of
    // that foot; what it is: silent, damaged, another device, two streams).
    Q_PROPERTY(QVariantList spans READ spans NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // What the marks stand for: "▬ left plate silent", "▬ left plate: journal damaged · …".
    Q_PROPERTY(QString summary READ summary NOTIFY changed)

public:
    explicit SilentSpansObject(QObject* parent = nullptr) : QObject(parent) {}

    QString recording() const { return recording_; }
    void setRecording(const QString& name);
    QVariantList spans() const { return spans_; }
    int count() const { return static_cast<int>(spans_.size()); }
    QString summary() const { return summary_; }

    // Reads the side file again (after a recording was saved under the same name).
    Q_INVOKABLE void reload();

signals:
    void changed();

private:
    QString recording_;
    QVariantList spans_;
    QString summary_;
};

}  // namespace fsqt
