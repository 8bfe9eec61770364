#pragma once
// The cameras the station finds (QML singleton Cameras), for the diagnostics page; kept up to
// date as cameras come and go.

#include <QMediaDevices>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "qt/qt_webcam.h"

namespace fsqt {

class CameraList : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Cameras)
    QML_SINGLETON
    Q_PROPERTY(QStringList names READ names NOTIFY namesChanged)

public:
    explicit CameraList(QObject* parent = nullptr) : QObject(parent) {
        connect(&devices_, &QMediaDevices::videoInputsChanged, this, &CameraList::namesChanged);
    }
    QStringList names() const { return CameraNames(); }

signals:
    void namesChanged();

private:
    QMediaDevices devices_;
};

}  // namespace fsqt
