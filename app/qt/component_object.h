#pragma once
// The scene's form of a station component: a QML type that owns one component, whose properties
// are the component's settings and scene links, and whose invokable methods are its public
// operations. When the scene has set it up, the object joins the station's frame loop; after every
// frame it publishes the component's state to its read-only properties (what the screen binds to).

#include <QObject>
#include <QtQml/qqmlparserstatus.h>

namespace footstation {
class Component;
}

namespace fsqt {

class Station;

class ComponentObject : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit ComponentObject(QObject* parent = nullptr) : QObject(parent) {}
    ~ComponentObject() override;

    virtual footstation::Component& component() = 0;
    // Components join the loop in this order (then in the scene's order), so that they start in
    // it: the device links bind their ports before the diagnostic receivers that may share one.
    virtual int JoinOrder() const { return 0; }
    // Called after every frame of the loop, on the frame loop.
    virtual void Publish() {}
    // Called when the scene has set the object up, right before it joins `station`'s loop: the
    // place to take what the station hands its components (the recording session).
    virtual void Joining(Station& station) { (void)station; }

    void classBegin() override {}
    void componentComplete() override;

protected:
    // Call first in a derived destructor: leaves the loop while the derived component still exists.
    void Leave();

private:
    Station* station_ = nullptr;
};

}  // namespace fsqt
