/*
 * Puts the measurement engine ui_, held by value, within reach of QML. Links and the two range
 * settings are written through to ui_, while the plate's size in cm stays in geometry_ and serves
 * only the conversion to cm. State getters read ui_ directly and keep no copy; Publish() compares
 * the snapshot shown_ with the engine and raises stateChanged when something differs. Links,
 * settings and state have one change signal each, so a new property has to be tied to the right
 * one.
 */
#pragma once
// The scene's live measurement (QML type WeighingScaleCaptureUI): links to the two plate links,
// the markers, the foot images, the zero button, the seven sliders and two texts of the live view
// and the layer that draws the line between the markers; the engine's settings; and the state the
// screen shows beside the markers (totals, standing, the recorder).

#include <QList>
#include <QPointF>
#include <QQmlListProperty>
#include <QtQml/qqmlregistration.h>

#include "measure/weighing_scale_capture_ui.h"
#include "review/plate_geometry.h"
#include "qt/button_item.h"
#include "qt/component_object.h"
#include "qt/plate_link_object.h"
#include "qt/screen_element_item.h"
#include "qt/screen_line_item.h"
#include "qt/widget_items.h"

namespace fsqt {

// Owns the engine and the geometry, but not the scene objects: those are plain pointers that it
// does not delete. The two plate links are also cleared when their objects are destroyed.
class CaptureUIObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WeighingScaleCaptureUI)
    // Scene links. (QML names start in lower case: `rectifyBtn` is the zero button RectifyBtn.)
    Q_PROPERTY(fsqt::PlateLinkObject* weighingScale1 READ weighingScale1 WRITE setWeighingScale1 NOTIFY linksChanged)
    Q_PROPERTY(fsqt::PlateLinkObject* weighingScale2 READ weighingScale2 WRITE setWeighingScale2 NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ScreenElementItem* zuoPoint READ zuoPoint WRITE setZuoPoint NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ScreenElementItem* youPoint READ youPoint WRITE setYouPoint NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ScreenElementItem* zhongxinPoint READ zhongxinPoint WRITE setZhongxinPoint NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ScreenElementItem* zuojiaoTexture READ zuojiaoTexture WRITE setZuojiaoTexture NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ScreenElementItem* youjiaoTexture READ youjiaoTexture WRITE setYoujiaoTexture NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ButtonElement* rectifyBtn READ rectifyBtn WRITE setRectifyBtn NOTIFY linksChanged)
    Q_PROPERTY(QQmlListProperty<fsqt::SliderElement> sliders READ sliders NOTIFY linksChanged)
    Q_PROPERTY(QQmlListProperty<fsqt::TextElement> texts READ texts NOTIFY linksChanged)
    Q_PROPERTY(fsqt::LineLayer* lineDrawing READ lineDrawing WRITE setLineDrawing NOTIFY linksChanged)
    // Settings.
    Q_PROPERTY(double widthMax READ widthMax WRITE setWidthMax NOTIFY settingsChanged)
    Q_PROPERTY(double heighMax READ heighMax WRITE setHeighMax NOTIFY settingsChanged)
    // State, published after every frame.
    Q_PROPERTY(double zuojiaoSum READ zuojiaoSum NOTIFY stateChanged)
    Q_PROPERTY(double youjiaoSum READ youjiaoSum NOTIFY stateChanged)
    Q_PROPERTY(double zuojiaoX READ zuojiaoX NOTIFY stateChanged)
    Q_PROPERTY(double zuojiaoY READ zuojiaoY NOTIFY stateChanged)
    Q_PROPERTY(double youjiaoX READ youjiaoX NOTIFY stateChanged)
    Q_PROPERTY(double youjiaoY READ youjiaoY NOTIFY stateChanged)
    Q_PROPERTY(bool isZhanding READ isZhanding NOTIFY stateChanged)
    Q_PROPERTY(double zhandingjishi READ zhandingjishi NOTIFY stateChanged)
    // The recorder's state in words ("saved elsewhere": the log's and the tests'), and as an enum
    // (what the scene compares).
    Q_PROPERTY(QString recorderState READ recorderState NOTIFY stateChanged)
    Q_PROPERTY(fsqt::CaptureUIObject::Recorder recorder READ recorder NOTIFY stateChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY stateChanged)
    // The zero guard: a zero with a load on the plates waits for an answer; when they were last zeroed.
    Q_PROPERTY(bool zeroQuestion READ zeroQuestion NOTIFY stateChanged)
    Q_PROPERTY(int zeroCount READ zeroCount NOTIFY stateChanged)
    Q_PROPERTY(QString lastZeroTime READ lastZeroTime NOTIFY stateChanged)  // "10:11:12"; "" before any
    Q_PROPERTY(QString captureBaseName READ captureBaseName NOTIFY stateChanged)  // the running or last capture's
    Q_PROPERTY(bool capturing READ capturing NOTIFY stateChanged)           // samples are being taken
    Q_PROPERTY(int silentSpanCount READ silentSpanCount NOTIFY stateChanged)  // of the capture in progress or the last
    // Plate geometry (installation settings) and the centres of pressure in cm on their plates.
    Q_PROPERTY(double plateWidthCm READ plateWidthCm WRITE setPlateWidthCm NOTIFY settingsChanged)
    Q_PROPERTY(double plateLengthCm READ plateLengthCm WRITE setPlateLengthCm NOTIFY settingsChanged)
    Q_PROPERTY(QPointF zuojiaoCm READ zuojiaoCm NOTIFY stateChanged)
    Q_PROPERTY(QPointF youjiaoCm READ youjiaoCm NOTIFY stateChanged)

public:
    explicit CaptureUIObject(QObject* parent = nullptr) : ComponentObject(parent) {}
    // Leave() is called here, while ui_ still exists. By the time the base destructor runs, ui_ is
    // destroyed and component() no longer resolves to this class.
    ~CaptureUIObject() override { Leave(); }

    // Links and settings written through this reference raise no linksChanged or settingsChanged;
    // the setters below do.
    footstation::WeighingScaleCaptureUI& ui() { return ui_; }
    footstation::Component& component() override { return ui_; }
    void Publish() override;
    void Joining(Station& station) override;

    // Becomes null by itself when the linked object is destroyed, and linksChanged tells the
    // bindings.
    PlateLinkObject* weighingScale1() const { return link1_; }
    // Null is accepted and unlinks the plate.
    void setWeighingScale1(PlateLinkObject* l);
    PlateLinkObject* weighingScale2() const { return link2_; }
    void setWeighingScale2(PlateLinkObject* l);
    ScreenElementItem* zuoPoint() const { return zuoPoint_; }
    // Writes two pointers: the one QML reads back and the one the engine uses. The other marker
    // and foot image setters work the same way.
    void setZuoPoint(ScreenElementItem* e) { SetLink(zuoPoint_, ui_.zuoPoint, e); }
    ScreenElementItem* youPoint() const { return youPoint_; }
    void setYouPoint(ScreenElementItem* e) { SetLink(youPoint_, ui_.youPoint, e); }
    ScreenElementItem* zhongxinPoint() const { return zhongxinPoint_; }
    void setZhongxinPoint(ScreenElementItem* e) { SetLink(zhongxinPoint_, ui_.zhongxinPoint, e); }
    ScreenElementItem* zuojiaoTexture() const { return zuojiaoTexture_; }
    void setZuojiaoTexture(ScreenElementItem* e) { SetLink(zuojiaoTexture_, ui_.zuojiaoTexture, e); }
    ScreenElementItem* youjiaoTexture() const { return youjiaoTexture_; }
    void setYoujiaoTexture(ScreenElementItem* e) { SetLink(youjiaoTexture_, ui_.youjiaoTexture, e); }
    ButtonElement* rectifyBtn() const { return rectifyBtn_; }
    // Does not go through SetLink(), because the engine is given the station button inside the
    // item, not the item itself.
    void setRectifyBtn(ButtonElement* b);

    // There is no setter: QML fills the list through the append callback, and each append reaches
    // the engine at once.
    QQmlListProperty<SliderElement> sliders();
    QQmlListProperty<TextElement> texts();
    LineLayer* lineDrawing() const { return lineLayer_; }
    void setLineDrawing(LineLayer* l);

    // Kept in the engine as a float, so a value such as 0.1 comes back to QML as about
    // 0.1000000015.
    double widthMax() const { return ui_.widthMax; }
    void setWidthMax(double v);
    double heighMax() const { return ui_.heighMax; }
    void setHeighMax(double v);

    // This and the state getters below read the engine at the moment of the call, so between two
    // publishes they can be ahead of the last stateChanged.
    double zuojiaoSum() const { return ui_.zuojiaoSum; }
    double youjiaoSum() const { return ui_.youjiaoSum; }
    double zuojiaoX() const { return ui_.zuojiaoX; }
    double zuojiaoY() const { return ui_.zuojiaoY; }
    double youjiaoX() const { return ui_.youjiaoX; }
    double youjiaoY() const { return ui_.youjiaoY; }
    bool isZhanding() const { return ui_.isZhanding; }
    double zhandingjishi() const { return ui_.zhandingjishi; }
    // Must keep the numbers of footstation::RecorderState, from Idle at 0 to Failed at 5, because
    // recorder() casts without a lookup. Add a state at the same place in both enums.
    enum class Recorder { Idle, Capturing, Saving, Saved, SavedElsewhere, Failed };
    // Registers the enum with the meta-object system, so the scene can compare states by name
    // instead of by number.
    Q_ENUM(Recorder)
    Recorder recorder() const { return static_cast<Recorder>(ui_.recorderState); }
    QString recorderState() const { return QString::fromUtf8(footstation::RecorderStateName(ui_.recorderState)); }
    QString lastError() const { return QString::fromStdString(ui_.lastError); }
    bool zeroQuestion() const { return ui_.zeroQuestion; }
    int zeroCount() const { return ui_.zeroCount; }
    QString lastZeroTime() const;
    // Comes from the engine's isJilu flag and is not derived from recorderState, so the two are
    // read separately.
    bool capturing() const { return ui_.isJilu; }
    QString captureBaseName() const { return QString::fromStdString(ui_.captureBaseName); }
    // The vector's size is narrowed to int, the property's type.
    int silentSpanCount() const { return static_cast<int>(ui_.silentSpans.size()); }
    double plateWidthCm() const { return geometry_.plateWidthCm; }
    void setPlateWidthCm(double cm);
    double plateLengthCm() const { return geometry_.plateLengthCm; }
    void setPlateLengthCm(double cm);
    // Computed afresh at each read from the engine's position and the plate geometry; no cm value
    // is stored.
    QPointF zuojiaoCm() const { return Cm(ui_.zuojiaoX, ui_.zuojiaoY); }
    QPointF youjiaoCm() const { return Cm(ui_.youjiaoX, ui_.youjiaoY); }

    // Public operations for the scene's controls.
    Q_INVOKABLE void rectify() { ui_.Rectify(); }
    // The answers to "Zero with a load on the plates?".
    Q_INVOKABLE void confirmZero() { ui_.ConfirmZero(); }
    Q_INVOKABLE void cancelZero() { ui_.CancelZero(); }
    Q_INVOKABLE void showLine() { ui_.ShowLine(); }
    Q_INVOKABLE void hideLine() { ui_.HideLine(); }
    // The Retry control of a failed save.
    Q_INVOKABLE void retryDataFile() { ui_.RetryDataFile(); }

signals:
    // One signal for the whole set of links: a change to one of them makes bindings on the others
    // evaluate again too.
    void linksChanged();
    void settingsChanged();
    // Raised at most once per Publish(), and not while the state equals the last snapshot.
    void stateChanged();

private:
    // Takes a position in the engine's own units, whose ranges are widthMax and heighMax, and
    // returns it in cm on the plate.
    QPointF Cm(float x, float y) const;
    // Both pointers are passed by reference, so this one function can set any of the marker and
    // foot image pairs.
    void SetLink(ScreenElementItem*& held, footstation::ScreenElement*& link, ScreenElementItem* e);
    // `left` true means weighingScale1, with link1_ and link1Gone_; false means weighingScale2 and
    // the other pair.
    void SetPlateLink(bool left, PlateLinkObject* l);
    // Has to follow every change to sliders_ or texts_, since the engine works on copies of these
    // lists.
    void SyncWidgets();
    // Static because QQmlListProperty takes plain function pointers; the object comes back through
    // list->object.
    static void AppendSlider(QQmlListProperty<SliderElement>* list, SliderElement* s);
    static qsizetype SliderCount(QQmlListProperty<SliderElement>* list);
    static SliderElement* SliderAt(QQmlListProperty<SliderElement>* list, qsizetype i);
    static void ClearSliders(QQmlListProperty<SliderElement>* list);
    static void AppendText(QQmlListProperty<TextElement>* list, TextElement* t);
    static qsizetype TextCount(QQmlListProperty<TextElement>* list);
    static TextElement* TextAt(QQmlListProperty<TextElement>* list, qsizetype i);
    static void ClearTexts(QQmlListProperty<TextElement>* list);

    footstation::WeighingScaleCaptureUI ui_;
    PlateLinkObject* link1_ = nullptr;
    PlateLinkObject* link2_ = nullptr;
    // Kept so that replacing a link can cut exactly the old link's destroyed() connection.
    QMetaObject::Connection link1Gone_, link2Gone_;
    ScreenElementItem* zuoPoint_ = nullptr;
    ScreenElementItem* youPoint_ = nullptr;
    ScreenElementItem* zhongxinPoint_ = nullptr;
    ScreenElementItem* zuojiaoTexture_ = nullptr;
    ScreenElementItem* youjiaoTexture_ = nullptr;
    ButtonElement* rectifyBtn_ = nullptr;
    // In the order in which the scene appended them, which is also the order the engine gets.
    QList<SliderElement*> sliders_;
    QList<TextElement*> texts_;
    LineLayer* lineLayer_ = nullptr;
    // Its widthMax and heighMax are not kept current here; Cm() sets them on a copy from ui_.
    footstation::PlateGeometry geometry_;

    // What the scene was last told. State behind a new stateChanged property needs a member here
    // and a value at the same place in Publish(); without them its change alone would raise no
    // signal.
    struct Shown {
        float zuojiaoSum = 0, youjiaoSum = 0, zuojiaoX = 0, zuojiaoY = 0, youjiaoX = 0, youjiaoY = 0, zhandingjishi = 0;
        bool isZhanding = false;
        footstation::RecorderState recorder = footstation::RecorderState::Idle;
        std::string lastError;
        bool zeroQuestion = false, capturing = false;
        int zeroCount = 0;
        // Only the number of spans is compared, which is enough because only silentSpanCount is
        // published.
        std::size_t silentSpans = 0;
        std::string captureBaseName;
        // The defaulted comparison covers each member, so one added later is compared without
        // further code.
        bool operator==(const Shown&) const = default;
    } shown_;
};

}  // namespace fsqt
