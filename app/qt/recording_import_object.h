#pragma once
// The recordings list's Import… (QML type RecordingImport): makes a station recording of another
// program's file (a C3D with force platforms, a force table: exchange/recording_import.h) in the
// data root, on a worker thread so that the screen keeps running, placed on the installation's
// plates. `message` says what was imported ("Imported PDS13OR1grf.txt: a two-plate table with
// forces, 3000 samples") or why not (what is missing); `imported` announces the new recording's
// name, which the scene opens in the review.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include "review/plate_geometry.h"

namespace fsqt {

class RecordingImportObject : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_NAMED_ELEMENT(RecordingImport)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString recording READ recording NOTIFY stateChanged)

public:
    explicit RecordingImportObject(QObject* parent = nullptr) : QObject(parent) {}
    void classBegin() override;
    void componentComplete() override {}

    bool busy() const { return busy_; }
    QString message() const { return message_; }
    bool failed() const { return failed_; }
    QString recording() const { return recording_; }  // the last recording made ("" none)

    // Starts importing the file (a local file URL or a path); false when nothing was started (an
    // import still running).
    Q_INVOKABLE bool importFile(const QUrl& file);
    Q_INVOKABLE bool importPath(const QString& path);

signals:
    void stateChanged();
    void imported(const QString& name);

private:
    bool busy_ = false, failed_ = false;
    QString message_, recording_;
    footstation::PlateGeometry geometry_;
};

}  // namespace fsqt
