/*
 * Wraps three plain components for QML, each held by value in a ComponentObject that hands it out
 * through component(). The port and address properties read the component directly, while the
 * status text is read from status_, the wrapper's own copy. QML reads these values again when the
 * matching signal is emitted, so a value that moves by itself needs statusChanged. Asdasd holds
 * only links, to a Server1 wrapper and to a text element.
 */
#pragma once
// The scene's diagnostic receivers: Server (the byte counter), Server1 (the message receiver) and
// asdasd, which copies Server1's status into a text of the screen each frame. (QML type names
// begin with a capital letter, so asdasd is `Asdasd` in the scene.)

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "diag/server.h"
#include "qt/component_object.h"
#include "qt/widget_items.h"

namespace fsqt {

class ServerObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Server)
    Q_PROPERTY(QString localAddress READ localAddress WRITE setLocalAddress NOTIFY localAddressChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString ssssssdsdsd READ ssssssdsdsd NOTIFY statusChanged)
    Q_PROPERTY(int boundPort READ boundPort NOTIFY statusChanged)

public:
    explicit ServerObject(QObject* parent = nullptr) : ComponentObject(parent) {}
    // Leaves here and not in the base class: server_ is destroyed right after this body, and once
    // the base destructor runs, component() no longer reaches this override.
    ~ServerObject() override { Leave(); }

    footstation::Component& component() override { return server_; }
    // Higher than the -1 of the camera objects, which start before the rest of the scene.
    int JoinOrder() const override { return 1; }
    void Publish() override;

    QString localAddress() const { return QString::fromStdString(server_.localAddress); }
    void setLocalAddress(const QString& a);
    int port() const { return server_.port; }
    void setPort(int p);
    QString ssssssdsdsd() const { return status_; }
    // Asked of the server on each read, but announced by statusChanged, so a binding shows a new
    // port only after that signal.
    int boundPort() const { return server_.BoundPort(); }

signals:
    void localAddressChanged();
    void portChanged();
    void statusChanged();

private:
    footstation::Server server_;
    QString status_;
};

class Server1Object : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Server1)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString ssssssdsdsd READ ssssssdsdsd NOTIFY statusChanged)
    Q_PROPERTY(int bytesLength READ bytesLength NOTIFY statusChanged)
    Q_PROPERTY(int boundPort READ boundPort NOTIFY statusChanged)

public:
    explicit Server1Object(QObject* parent = nullptr) : ComponentObject(parent) {}
    ~Server1Object() override { Leave(); }

    footstation::Server1& server() { return server_; }
    footstation::Component& component() override { return server_; }
    int JoinOrder() const override { return 1; }
    void Publish() override;

    int port() const { return server_.port; }
    void setPort(int p);
    QString ssssssdsdsd() const { return status_; }
    // An atomic load, so the getter may run while another thread stores a new length.
    int bytesLength() const { return server_.bytesLength.load(); }
    int boundPort() const { return server_.BoundPort(); }

signals:
    void portChanged();
    void statusChanged();

private:
    footstation::Server1 server_;
    QString status_;
    int shownLength_ = 0;
};

// Doesn't override Publish: what it copies appears in the linked text element, not in a property
// of its own.
class AsdasdObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Asdasd)
    Q_PROPERTY(fsqt::Server1Object* server1 READ server1 WRITE setServer1 NOTIFY linksChanged)
    Q_PROPERTY(fsqt::TextElement* ttttt READ ttttt WRITE setTtttt NOTIFY linksChanged)

public:
    explicit AsdasdObject(QObject* parent = nullptr) : ComponentObject(parent) {}
    ~AsdasdObject() override { Leave(); }

    footstation::Component& component() override { return copy_; }

    Server1Object* server1() const { return server1_; }
    void setServer1(Server1Object* s);
    TextElement* ttttt() const { return ttttt_; }
    void setTtttt(TextElement* t);

signals:
    void linksChanged();

private:
    footstation::asdasd copy_;
    Server1Object* server1_ = nullptr;
    TextElement* ttttt_ = nullptr;
};

}  // namespace fsqt
