/*
 * Setters write straight into the wrapped component's fields, and each Publish() compares the
 * component's status with a cached copy, so the scene is signalled on a change and not on every
 * call.
 */
#include "qt/diag_objects.h"

namespace fsqt {

void ServerObject::setLocalAddress(const QString& a) {
    if (a.toStdString() == server_.localAddress) return;
    server_.localAddress = a.toStdString();
    emit localAddressChanged();
}

void ServerObject::setPort(int p) {
    if (p == server_.port) return;
    server_.port = p;
    emit portChanged();
}

void ServerObject::Publish() {
    const QString s = QString::fromStdString(server_.ssssssdsdsd.Get());
    if (s == status_) return;
    status_ = s;
    emit statusChanged();
}

void Server1Object::setPort(int p) {
    if (p == server_.port) return;
    server_.port = p;
    emit portChanged();
}

void Server1Object::Publish() {
    const QString s = QString::fromStdString(server_.ssssssdsdsd.Get());
    const int length = server_.bytesLength.load();
    // Either value is enough to signal: the same text with the length going from 12 to 20 still
    // reaches the scene.
    if (s == status_ && length == shownLength_) return;
    status_ = s;
    shownLength_ = length;
    emit statusChanged();
}

void AsdasdObject::setServer1(Server1Object* s) {
    server1_ = s;
    copy_.server1 = s ? &s->server() : nullptr;
    emit linksChanged();
}

void AsdasdObject::setTtttt(TextElement* t) {
    ttttt_ = t;
    copy_.ttttt = t;
    emit linksChanged();
}

}  // namespace fsqt
