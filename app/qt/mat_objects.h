/*
 * Puts the mat link, the pressure image, the mat recorder and the image-comparing slider into the
 * scene as QML components. Each class owns its footstation component by value and returns it from
 * component(). The QML links are kept twice: as the scene's object, for reading the property back,
 * and as a pointer to the component inside that object, which is what the recorder works with.
 * Each destructor calls Leave() itself, because by the time the base destructor runs the component
 * member is gone and component() no longer reaches the derived class.
 */
#pragma once
// The scene's pressure-mat side: the mat link (QML type UDPManager), the pressure image
// (PressureMeasurement) and the slider that compares two images (TMoveScal).

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "links/udp_manager.h"
#include "measure/mat_recorder.h"
#include "measure/pressure_measurement.h"
#include "qt/capture_ui_object.h"
#include "qt/cell_grid_item.h"
#include "qt/color_gradient_object.h"
#include "qt/component_object.h"
#include "qt/link_object.h"
#include "qt/widget_items.h"
#include "view/t_move_scal.h"

namespace fsqt {

// Adds to LinkObject what is particular to a mat: the address it binds is called ip, and there is
// a count of ignored input beside the dropped one.
class MatLinkObject : public LinkObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UDPManager)
    Q_PROPERTY(QString ip READ ip WRITE setIp NOTIFY settingsChanged)
    Q_PROPERTY(double ignoredCount READ ignoredCount NOTIFY statusChanged)

public:
    explicit MatLinkObject(QObject* parent = nullptr) : LinkObject(parent) {
        // The order must follow LinkObject::Settings, since the fields are filled by position: ip
        // goes into the bindAddress slot. It and expectedSender are both strings, so swapping the
        // two would still compile.
        SetSettings({&link_.port, &link_.acceptedSenders, &link_.expectedSender, &link_.ip, &link_.Receiver(), &link_.error});
    }
    ~MatLinkObject() override { Leave(); }

    // Other objects take the address of this reference, as MatRecorderObject does; it stays the
    // same for as long as this object lives.
    footstation::UDPManager& link() { return link_; }
    footstation::Component& component() override { return link_; }

    QString ip() const { return BindAddress(); }
    // Setting the address it already has changes nothing and sends no signal, as SetBindAddress()
    // compares first.
    void setIp(const QString& a) { SetBindAddress(a); }

    std::uint64_t Dropped() const override { return link_.DroppedCount(); }
    // A double because QML numbers are doubles; whole counts stay exact up to 2^53. It is
    // refreshed in the scene by the base's statusChanged, so it follows the rhythm of the rate
    // sample.
    double ignoredCount() const { return static_cast<double>(link_.IgnoredCount()); }

private:
    // Destroyed before the LinkObject base, whose settings point into it; that is why the
    // destructor leaves while both still exist.
    footstation::UDPManager link_;
};

// Connects a pressure image with its mat link, its colour gradient and the cell grid. The scale
// setting and shownCount are read straight from image_, while alpha is read from a copy kept here.
class PressureImageObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PressureMeasurement)
    // Scene links and settings (`colorGradient` is ColorGradient, `imageObj` the cell template).
    Q_PROPERTY(fsqt::MatLinkObject* uDP READ uDP WRITE setUDP NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ColorGradientObject* colorGradient READ colorGradient WRITE setColorGradient NOTIFY linksChanged)
    Q_PROPERTY(fsqt::CellGridItem* imageObj READ imageObj WRITE setImageObj NOTIFY linksChanged)
    Q_PROPERTY(double suofangxishu READ suofangxishu WRITE setSuofangxishu NOTIFY settingsChanged)
    // State.
    Q_PROPERTY(double alpha READ alpha NOTIFY stateChanged)
    Q_PROPERTY(double shownCount READ shownCount NOTIFY stateChanged)

public:
    explicit PressureImageObject(QObject* parent = nullptr) : ComponentObject(parent) {}
    ~PressureImageObject() override { Leave(); }

    footstation::PressureMeasurement& image() { return image_; }
    footstation::Component& component() override { return image_; }
    void Publish() override;

    MatLinkObject* uDP() const { return link_; }
    void setUDP(MatLinkObject* l);
    ColorGradientObject* colorGradient() const { return gradient_; }
    void setColorGradient(ColorGradientObject* g);
    CellGridItem* imageObj() const { return grid_; }
    void setImageObj(CellGridItem* g);
    double suofangxishu() const { return image_.suofangxishu; }
    void setSuofangxishu(double v);

    double alpha() const { return alpha_; }
    double shownCount() const { return static_cast<double>(image_.ShownCount()); }

signals:
    void linksChanged();
    void settingsChanged();
    void stateChanged();

private:
    footstation::PressureMeasurement image_;
    MatLinkObject* link_ = nullptr;
    // Turns null by itself when the gradient object is destroyed.
    QPointer<ColorGradientObject> gradient_;
    CellGridItem* grid_ = nullptr;
    double alpha_ = 0.0;
    std::uint64_t shown_ = 0;
};

// Keeps every mat frame of a recording beside its data file (measure/mat_recorder.h).
class MatRecorderObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MatRecorder)
    Q_PROPERTY(fsqt::MatLinkObject* leftMat READ leftMat WRITE setLeftMat NOTIFY linksChanged)
    Q_PROPERTY(fsqt::MatLinkObject* rightMat READ rightMat WRITE setRightMat NOTIFY linksChanged)
    Q_PROPERTY(fsqt::CaptureUIObject* capture READ capture WRITE setCapture NOTIFY linksChanged)

public:
    explicit MatRecorderObject(QObject* parent = nullptr) : ComponentObject(parent) {}
    ~MatRecorderObject() override { Leave(); }

    footstation::MatRecorder& recorder() { return recorder_; }
    footstation::Component& component() override { return recorder_; }
    // After the live capture: each frame it reads the samples that capture took in that frame.
    int JoinOrder() const override { return 1; }

    MatLinkObject* leftMat() const { return left_; }
    // Null unlinks the mat: the recorder then gets a null pointer too. The recorder's pointer
    // leads into l itself and owns nothing, so l must exist for as long as it is linked. The
    // signal comes last, so that its handlers find both pointers updated.
    void setLeftMat(MatLinkObject* l) {
        left_ = l;
        recorder_.leftMat = l ? &l->link() : nullptr;
        emit linksChanged();
    }
    MatLinkObject* rightMat() const { return right_; }
    void setRightMat(MatLinkObject* l) {
        right_ = l;
        recorder_.rightMat = l ? &l->link() : nullptr;
        emit linksChanged();
    }
    CaptureUIObject* capture() const { return capture_; }
    // The recorder gets the capture component behind the scene's object, not the object; null
    // takes it away again.
    void setCapture(CaptureUIObject* c) {
        capture_ = c;
        recorder_.capture = c ? &c->ui() : nullptr;
        emit linksChanged();
    }

signals:
    void linksChanged();

private:
    footstation::MatRecorder recorder_;
    MatLinkObject* left_ = nullptr;
    MatLinkObject* right_ = nullptr;
    CaptureUIObject* capture_ = nullptr;
};

// Joins two pressure images and one slider to a single TMoveScal, which is the component the
// station runs for it.
class SliderRatioObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TMoveScal)
    Q_PROPERTY(fsqt::PressureImageObject* root1 READ root1 WRITE setRoot1 NOTIFY linksChanged)
    Q_PROPERTY(fsqt::PressureImageObject* root2 READ root2 WRITE setRoot2 NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SliderElement* slider READ slider WRITE setSlider NOTIFY linksChanged)

public:
    explicit SliderRatioObject(QObject* parent = nullptr) : ComponentObject(parent) {}
    ~SliderRatioObject() override { Leave(); }

    footstation::Component& component() override { return move_; }

    PressureImageObject* root1() const { return root1_; }
    void setRoot1(PressureImageObject* r);
    PressureImageObject* root2() const { return root2_; }
    void setRoot2(PressureImageObject* r);
    SliderElement* slider() const { return slider_; }
    void setSlider(SliderElement* s);

signals:
    void linksChanged();

private:
    footstation::TMoveScal move_;
    PressureImageObject* root1_ = nullptr;
    PressureImageObject* root2_ = nullptr;
    SliderElement* slider_ = nullptr;
};

}  // namespace fsqt
