#pragma once
// The scene's trials and calibration (QML type TrialKeeper): the catalogue of the data root, the
// trial of each recording (subject, condition, calibration, timed length, protocol), and the
// calibration dialog's two readings per plate. Links: the live measurement (whose captures are the
// trials and whose totals the calibration reads) and the video capture (whose Record and Stop a
// timed trial uses).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "measure/plate_calibration.h"
#include "qt/capture_ui_object.h"
#include "qt/component_object.h"
#include "qt/my_capture_object.h"
#include "qt/recordings_objects.h"
#include "recordings/catalogue.h"
#include "recordings/protocol.h"
#include "recordings/trial_keeper.h"

namespace fsqt {

class TrialObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TrialKeeper)
    Q_PROPERTY(fsqt::CaptureUIObject* liveCapture READ liveCapture WRITE setLiveCapture NOTIFY linksChanged)
    Q_PROPERTY(fsqt::MyCaptureObject* videoCapture READ videoCapture WRITE setVideoCapture NOTIFY linksChanged)
    // The recordings list's deletion: a recording's trial row goes with it.
    Q_PROPERTY(fsqt::DeletePanelObject* deletePanel READ deletePanel WRITE setDeletePanel NOTIFY linksChanged)
    Q_PROPERTY(fsqt::AllDeletePanelObject* allDeletePanel READ allDeletePanel WRITE setAllDeletePanel NOTIFY linksChanged)
    // The next trial (kept for the one after).
    Q_PROPERTY(QString subjectId READ subjectId WRITE setSubjectId NOTIFY trialChanged)
    Q_PROPERTY(QString stance READ stance WRITE setStance NOTIFY trialChanged)
    Q_PROPERTY(QString vision READ vision WRITE setVision NOTIFY trialChanged)
    Q_PROPERTY(QString surface READ surface WRITE setSurface NOTIFY trialChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY trialChanged)
    Q_PROPERTY(double trialSeconds READ trialSeconds WRITE setTrialSeconds NOTIFY trialChanged)
    Q_PROPERTY(double steadyStartSeconds READ steadyStartSeconds WRITE setSteadyStartSeconds NOTIFY trialChanged)
    Q_PROPERTY(int maxCalibrationAgeDays MEMBER maxCalibrationAgeDays_ NOTIFY trialChanged)
    // Each plate's plausible factors, kg per total unit (installation settings).
    Q_PROPERTY(double leftMinKgPerUnit READ leftMinKgPerUnit WRITE setLeftMinKgPerUnit NOTIFY trialChanged)
    Q_PROPERTY(double leftMaxKgPerUnit READ leftMaxKgPerUnit WRITE setLeftMaxKgPerUnit NOTIFY trialChanged)
    Q_PROPERTY(double rightMinKgPerUnit READ rightMinKgPerUnit WRITE setRightMinKgPerUnit NOTIFY trialChanged)
    Q_PROPERTY(double rightMaxKgPerUnit READ rightMaxKgPerUnit WRITE setRightMaxKgPerUnit NOTIFY trialChanged)
    Q_PROPERTY(QString protocol READ protocol NOTIFY trialChanged)
    Q_PROPERTY(QStringList protocols READ protocols NOTIFY trialChanged)
    // State.
    Q_PROPERTY(bool calibrated READ calibrated NOTIFY stateChanged)
    Q_PROPERTY(bool calibrationOld READ calibrationOld NOTIFY stateChanged)
    Q_PROPERTY(QString calibrationText READ calibrationText NOTIFY stateChanged)
    // Whether calibrationText warns (an old or missing calibration, an unreadable settings file, a
    // body weight off the subject's registered mass).
    Q_PROPERTY(bool calibrationWarning READ calibrationWarning NOTIFY stateChanged)
    Q_PROPERTY(QString settingsError READ settingsError NOTIFY stateChanged)
    Q_PROPERTY(QString bodyWeightWarning READ bodyWeightWarning NOTIFY stateChanged)
    Q_PROPERTY(QString leftLoadText READ leftLoadText NOTIFY stateChanged)
    Q_PROPERTY(QString rightLoadText READ rightLoadText NOTIFY stateChanged)
    // The Zero question's detail: what the plates carry, in kg when calibrated.
    Q_PROPERTY(QString zeroQuestionText READ zeroQuestionText NOTIFY stateChanged)
    Q_PROPERTY(QString trialText READ trialText NOTIFY stateChanged)
    Q_PROPERTY(QString nextTrialText READ nextTrialText NOTIFY stateChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY stateChanged)
    Q_PROPERTY(bool inTrial READ inTrial NOTIFY stateChanged)
    Q_PROPERTY(double remainingSeconds READ remainingSeconds NOTIFY stateChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY stateChanged)
    Q_PROPERTY(QString catalogueText READ catalogueText NOTIFY stateChanged)
    // The calibration dialog.
    Q_PROPERTY(bool calibrating READ calibrating NOTIFY stateChanged)
    Q_PROPERTY(double calibrationProgress READ calibrationProgress NOTIFY stateChanged)
    Q_PROPERTY(QString calibrationMessage READ calibrationMessage NOTIFY stateChanged)
    Q_PROPERTY(bool calibrationMessageOk READ calibrationMessageOk NOTIFY stateChanged)
    // A new factor far from the plate's last one, waiting for acceptChange() or rejectChange().
    Q_PROPERTY(QString changeQuestion READ changeQuestion NOTIFY stateChanged)
    // After a calibration: the check with a known mass is offered, and what it read.
    Q_PROPERTY(bool checkOffered READ checkOffered NOTIFY stateChanged)
    Q_PROPERTY(QString checkText READ checkText NOTIFY stateChanged)
    Q_PROPERTY(bool checkOk READ checkOk NOTIFY stateChanged)
    Q_PROPERTY(bool leftEmptyTaken READ leftEmptyTaken NOTIFY stateChanged)
    Q_PROPERTY(bool rightEmptyTaken READ rightEmptyTaken NOTIFY stateChanged)
    // The dialogs' typed numbers: why each field was refused, "" when it was not (keys subjectId,
    // birthYear, heightCm, massKg, trialSeconds, steadyStartSeconds, repeats, calibrationMass).
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY formChanged)
    // Why the trial could not be kept other than a field (the catalogue refused the subject).
    Q_PROPERTY(QString formError READ formError NOTIFY formChanged)
    // The steps of the protocol being put together in the trial dialog.
    Q_PROPERTY(int draftSteps READ draftSteps NOTIFY formChanged)

public:
    explicit TrialObject(QObject* parent = nullptr);
    ~TrialObject() override;

    footstation::Component& component() override { return keeper_; }
    int JoinOrder() const override { return 1; }  // after the live measurement
    void Publish() override;
    void Joining(Station& station) override;

    CaptureUIObject* liveCapture() const { return capture_; }
    void setLiveCapture(CaptureUIObject* c);
    MyCaptureObject* videoCapture() const { return video_; }
    void setVideoCapture(MyCaptureObject* v);
    DeletePanelObject* deletePanel() const { return deletePanel_; }
    void setDeletePanel(DeletePanelObject* d);
    AllDeletePanelObject* allDeletePanel() const { return allDeletePanel_; }
    void setAllDeletePanel(AllDeletePanelObject* d);

    QString subjectId() const { return QString::fromStdString(keeper_.subjectId); }
    void setSubjectId(const QString& v);
    QString stance() const { return QString::fromStdString(keeper_.condition.stance); }
    void setStance(const QString& v);
    QString vision() const { return QString::fromStdString(keeper_.condition.vision); }
    void setVision(const QString& v);
    QString surface() const { return QString::fromStdString(keeper_.condition.surface); }
    void setSurface(const QString& v);
    QString note() const { return QString::fromStdString(keeper_.condition.note); }
    void setNote(const QString& v);
    double trialSeconds() const { return keeper_.trialSeconds; }
    void setTrialSeconds(double v);
    double steadyStartSeconds() const { return keeper_.steadyStartSeconds; }
    void setSteadyStartSeconds(double v);
    QString protocol() const;
    QStringList protocols() const;

    bool calibrated() const { return keeper_.calibration.Complete(); }
    bool calibrationOld() const;
    QString calibrationText() const;
    QString leftLoadText() const;
    QString rightLoadText() const;
    QString zeroQuestionText() const;
    QString trialText() const;
    QString nextTrialText() const { return QString::fromStdString(keeper_.nextTrialText); }
    bool armed() const { return keeper_.armed; }
    bool inTrial() const { return keeper_.inTrial; }
    double remainingSeconds() const { return keeper_.remainingSeconds; }
    QString lastError() const { return QString::fromStdString(keeper_.lastError); }
    bool calibrationWarning() const;
    QString settingsError() const { return QString::fromStdString(settings_.error); }
    QString bodyWeightWarning() const { return QString::fromStdString(bodyWeightWarning_); }
    double leftMinKgPerUnit() const { return limits_.leftRange.minKgPerUnit; }
    double leftMaxKgPerUnit() const { return limits_.leftRange.maxKgPerUnit; }
    double rightMinKgPerUnit() const { return limits_.rightRange.minKgPerUnit; }
    double rightMaxKgPerUnit() const { return limits_.rightRange.maxKgPerUnit; }
    void setLeftMinKgPerUnit(double v) { SetRange(limits_.leftRange.minKgPerUnit, v); }
    void setLeftMaxKgPerUnit(double v) { SetRange(limits_.leftRange.maxKgPerUnit, v); }
    void setRightMinKgPerUnit(double v) { SetRange(limits_.rightRange.minKgPerUnit, v); }
    void setRightMaxKgPerUnit(double v) { SetRange(limits_.rightRange.maxKgPerUnit, v); }
    QString catalogueText() const { return QString::fromStdString(keeper_.catalogueText); }
    bool calibrating() const { return sampler_.Running(); }
    double calibrationProgress() const { return sampler_.Progress(); }
    QString calibrationMessage() const { return calibrationMessage_; }
    bool calibrationMessageOk() const { return calibrationMessageOk_; }
    QString changeQuestion() const { return QString::fromStdString(pendingVerdict_ ? pendingVerdict_->question : std::string()); }
    bool checkOffered() const { return checkOffered_; }
    QString checkText() const { return checkText_; }
    bool checkOk() const { return checkOk_; }
    bool leftEmptyTaken() const { return settings_.emptyLeft.has_value(); }
    bool rightEmptyTaken() const { return settings_.emptyRight.has_value(); }

    QVariantMap fieldErrors() const { return fieldErrors_; }
    int draftSteps() const { return static_cast<int>(draft_.size()); }

    // The trial dialog, opened: no field refused, no protocol being put together, and the texts of
    // the next trial's fields {subjectId, name, birthYear, sex, heightCm, massKg, trialSeconds,
    // steadyStartSeconds}.
    Q_INVOKABLE QVariantMap openForm();
    // The subject fields for the ID typed: the known subject's, else all empty (a new subject
    // starts from nothing of the last one's).
    Q_INVOKABLE QVariantMap subjectFields(const QString& id) const;
    // Keeps the dialog's choice for the next recording: the fields of openForm() as typed and
    // stance, vision, surface, note, protocol. Every typed number is read by the one reader; false
    // (the dialog stays open) when a field is refused (fieldErrors says why) or the subject cannot
    // be saved (lastFormError).
    Q_INVOKABLE bool keepTrial(const QVariantMap& form);
    QString formError() const { return formError_; }
    // Adds the condition {stance, vision, surface, note, repeats (as typed)} to the protocol being
    // put together; false when the repeats are refused.
    Q_INVOKABLE bool addProtocolStep(const QVariantMap& step);
    // Saves the protocol put together, with the trial length as typed; "" when saved, else why not.
    Q_INVOKABLE QString saveDraftProtocol(const QString& name, const QString& trialSeconds);
    Q_INVOKABLE QString deleteSubject(const QString& id);
    // Starts the next trial (at once, or once the person stands steadily).
    Q_INVOKABLE void arm() { keeper_.Arm(); }
    Q_INVOKABLE void disarm() { keeper_.Disarm(); }
    // "" for none, else one of `protocols`; it restarts at its first trial.
    Q_INVOKABLE void setProtocol(const QString& name);
    // The subject and condition of a recording's trial ("" when it has none), for its row.
    Q_INVOKABLE QString trialOf(const QString& recording) const;

    // The calibration dialog: the empty plate's reading, then the reading with the mass typed in
    // `massKg` (kg) on it; the answer to a factor far from the last; the check with a known mass.
    Q_INVOKABLE void takeEmpty(const QString& plate);
    Q_INVOKABLE void takeLoaded(const QString& plate, const QString& massKg);
    Q_INVOKABLE void acceptChange();
    Q_INVOKABLE void rejectChange();
    Q_INVOKABLE void takeCheck(const QString& plate, const QString& massKg);

    footstation::TrialKeeper& keeper() { return keeper_; }
    footstation::Catalogue* catalogue() { return catalogue_.get(); }

signals:
    void linksChanged();
    void trialChanged();
    void stateChanged();
    void formChanged();

private:
    void FinishReading();
    void StoreFactor(const footstation::PlateFactor& factor);
    void SetRange(double& field, double v);
    void Say(const QString& message, bool ok = false) {
        calibrationMessage_ = message;
        calibrationMessageOk_ = ok;
    }
    void UpdateBodyWeight();
    // The mass typed into `field` for a reading with it, or none: refused beside the field, or
    // with the reason in `problem` (no usable empty reading).
    std::optional<double> MassForReading(bool left, const QString& massText, const char* field, QString& problem);
    std::optional<footstation::Subject> NextSubject() const;
    // Sets the refused fields' reasons (every key present, "" for a field not refused).
    void SetFieldErrors(const std::map<std::string, std::string>& errors);

    // The keeper, which also steps the calibration's sampler: both after the live measurement in
    // each fixed step, so the sampler reads the total of the step's own datagram.
    struct Keeper : footstation::TrialKeeper {
        footstation::PlateTotalSampler* sampler = nullptr;
        void FixedUpdate() override {
            footstation::TrialKeeper::FixedUpdate();
            sampler->FixedUpdate();
        }
    };
    footstation::PlateTotalSampler sampler_;
    Keeper keeper_;
    std::unique_ptr<footstation::Catalogue> catalogue_;
    footstation::StationSettings settings_;
    QPointer<CaptureUIObject> capture_;
    QPointer<MyCaptureObject> video_;
    QPointer<DeletePanelObject> deletePanel_;
    QPointer<AllDeletePanelObject> allDeletePanel_;
    int maxCalibrationAgeDays_ = 30;
    bool samplerLeft_ = true;
    enum class Reading { Empty, Loaded, Check } samplerReading_ = Reading::Empty;
    double samplerMass_ = 0.0;
    footstation::CalibrationSettings limits_;
    std::optional<footstation::FactorVerdict> pendingVerdict_;  // waiting for the operator's answer
    bool pendingLeft_ = true;
    bool calibrationMessageOk_ = false;
    bool checkOffered_ = false, checkOk_ = false;
    QString checkText_;
    std::string bodyWeightWarning_, bodyWeightBrief_;
    bool samplerWasRunning_ = false;
    QString calibrationMessage_;
    QString protocol_;
    std::vector<footstation::Protocol> protocols_;
    std::optional<double> subjectMass_;
    QVariantMap fieldErrors_;
    QString formError_;
    std::vector<footstation::ProtocolStep> draft_;
};

}  // namespace fsqt
