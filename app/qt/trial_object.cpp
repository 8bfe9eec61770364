/*
 * Connects the trial form, the subject catalogue, the protocols and the plate calibration to the
 * keeper that runs trials. The form's text is checked as a whole before it reaches the catalogue
 * and then keeper_, which holds the settings of the next trial. Calibration runs across frames: a
 * take call starts sampler_, Publish notices that it has stopped, and FinishReading stores,
 * questions or refuses the result. settings_ is what is saved on disk, and keeper_.calibration is
 * a copy of its factors that must be renewed whenever they change. Changes are announced through
 * signals, with stateChanged also sent on every Publish.
 */
#include "qt/trial_object.h"

#include <QQmlEngine>
#include <cmath>

#include "core/frame_loop.h"
#include "core/json_text.h"
#include "core/log.h"
#include "core/number_format.h"
#include "qt/station.h"
#include "recordings/trial_form.h"
#include "review/calibrated_load.h"
#include "storage/storage_layout.h"
#ifdef FOOTSTATION_HAVE_CATALOGUE
#include "recordings/station_catalogue.h"
#endif

namespace fsqt {

namespace {

// SetFieldErrors copies errors for these keys and no others, so a new field that can be refused
// needs its key here or its error is lost.
const char* const kFieldKeys[] = {"subjectId", "birthYear", "heightCm", "massKg", "trialSeconds", "steadyStartSeconds",
                                  "repeats", "calibrationMass", "checkMass"};

int ThisYear() { return footstation::SystemWallClock().Now().year; }

QVariantMap FormMap(const footstation::TrialFormText& t) {
    return {{QStringLiteral("subjectId"), QString::fromStdString(t.subjectId)},
            {QStringLiteral("name"), QString::fromStdString(t.name)},
            {QStringLiteral("birthYear"), QString::fromStdString(t.birthYear)},
            {QStringLiteral("sex"), QString::fromStdString(t.sex)},
            {QStringLiteral("heightCm"), QString::fromStdString(t.heightCm)},
            {QStringLiteral("massKg"), QString::fromStdString(t.massKg)},
            {QStringLiteral("trialSeconds"), QString::fromStdString(t.trialSeconds)},
            {QStringLiteral("steadyStartSeconds"), QString::fromStdString(t.steadyStartSeconds)}};
}

// A key that the form lacks reads as empty text, the same as a field left blank.
std::string Field(const QVariantMap& form, const char* key) { return form.value(QString::fromLatin1(key)).toString().toStdString(); }

}  // namespace

// The order matters: the catalogue is opened before keeper_ and the panels can be given a pointer
// to it, and settings are loaded before their calibration is copied to keeper_.
TrialObject::TrialObject(QObject* parent) : ComponentObject(parent) {
    keeper_.sampler = &sampler_;
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
#ifdef FOOTSTATION_HAVE_CATALOGUE
    // Without a data root no catalogue is opened. catalogue_ then stays null, and the methods that
    // use it check for that.
    if (!root.empty()) {
        const footstation::CatalogueSettings& settings = footstation::StationCatalogueSettings();
        std::string error;
        catalogue_ = footstation::OpenStationCatalogue(settings, root, error);
        keeper_.stationId = footstation::StationIdOf(settings);
        if (catalogue_) {
            // The station has recovered what a crash left: those recordings' trials get their length.
            footstation::CompleteCutOffTrials(*catalogue_, footstation::StorageLayout::DataFolder(), footstation::StorageLayout::VideoFolder());
        } else {
            keeper_.lastError = error;
        }
    }
#endif
    // keeper_ borrows the catalogue, and catalogue_ keeps the ownership. After a failed opening
    // this is null and lastError says why.
    keeper_.catalogue = catalogue_.get();
    settings_ = footstation::LoadSettings(root, limits_);
    keeper_.calibration = settings_.calibration;
    protocols_ = footstation::LoadProtocols(root);
    // Both callbacks look at video_ when they are called, so a capture linked or replaced after
    // construction is the one used, and with none linked they do nothing.
    keeper_.startRecording = [this] {
        if (video_) video_->record();  // the station's rule: it asks while a plate is silent
    };
    keeper_.stopRecording = [this] {
        if (video_) video_->stopRecording();
    };
    // Gives every field key an empty text from the start, so the form finds an entry for each.
    SetFieldErrors({});
}

// The panels may outlive this object, so their borrowed catalogue pointers are cleared before
// catalogue_ is destroyed. Leave is called here, while this class's members still exist; the base
// destructor's own call then finds no station and does nothing.
TrialObject::~TrialObject() {
    if (deletePanel_) deletePanel_->panel().catalogue = nullptr;
    if (allDeletePanel_) allDeletePanel_->panel().catalogue = nullptr;
    Leave();
}

// The panel linked before loses its catalogue pointer first, so that only the linked panel can
// reach the catalogue. Null unlinks. setDeletePanel keeps the same rule.
void TrialObject::setAllDeletePanel(AllDeletePanelObject* panel) {
    if (allDeletePanel_) allDeletePanel_->panel().catalogue = nullptr;
    allDeletePanel_ = panel;
    if (panel) panel->panel().catalogue = catalogue_.get();
    emit linksChanged();
}

void TrialObject::setDeletePanel(DeletePanelObject* panel) {
    if (deletePanel_) deletePanel_->panel().catalogue = nullptr;
    deletePanel_ = panel;
    if (panel) panel->panel().catalogue = catalogue_.get();
    emit linksChanged();
}

// keeper_ gets the capture's inner object directly, so it has to be changed together with
// capture_, including to null.
void TrialObject::setLiveCapture(CaptureUIObject* c) {
    capture_ = c;
    keeper_.capture = c ? &c->ui() : nullptr;
    emit linksChanged();
}

void TrialObject::setVideoCapture(MyCaptureObject* v) {
    video_ = v;
    emit linksChanged();
}

// Looks up the subject's mass at the same time, for the load texts and the body weight check. The
// mass is not followed afterwards: a subject saved with a new mass needs this call again, as
// keepTrial does. An unknown id or a missing catalogue leaves no mass.
void TrialObject::setSubjectId(const QString& v) {
    keeper_.subjectId = v.trimmed().toStdString();
    const std::optional<footstation::Subject> s = NextSubject();
    subjectMass_ = s ? s->massKg : std::nullopt;
    emit trialChanged();
}
void TrialObject::setStance(const QString& v) {
    keeper_.condition.stance = v.toStdString();
    emit trialChanged();
}
void TrialObject::setVision(const QString& v) {
    keeper_.condition.vision = v.toStdString();
    emit trialChanged();
}
void TrialObject::setSurface(const QString& v) {
    keeper_.condition.surface = v.toStdString();
    emit trialChanged();
}
void TrialObject::setNote(const QString& v) {
    keeper_.condition.note = v.toStdString();
    emit trialChanged();
}
void TrialObject::setTrialSeconds(double v) {
    // A negative length becomes 0, which openForm and trialText treat as no length set.
    keeper_.trialSeconds = std::max(0.0, v);
    emit trialChanged();
}
void TrialObject::setSteadyStartSeconds(double v) {
    keeper_.steadyStartSeconds = std::max(0.0, v);
    emit trialChanged();
}

QString TrialObject::protocol() const { return protocol_; }

QStringList TrialObject::protocols() const {
    QStringList names;
    for (const footstation::Protocol& p : protocols_) names << QString::fromStdString(p.name);
    return names;
}

// An unknown or empty name selects no protocol. If two protocols share a name, the later one in
// the list is taken.
void TrialObject::setProtocol(const QString& name) {
    protocol_.clear();
    std::optional<footstation::Protocol> chosen;
    for (const footstation::Protocol& p : protocols_)
        if (QString::fromStdString(p.name) == name) chosen = p;
    if (chosen) protocol_ = name;
    keeper_.SetProtocol(chosen);
    // Clears the length that was in force before. A typed length must therefore be set after this
    // call, which is the order keepTrial uses.
    if (!chosen) keeper_.trialSeconds = 0.0;
    emit trialChanged();
    emit stateChanged();
}

std::optional<footstation::Subject> TrialObject::NextSubject() const {
    if (!catalogue_ || keeper_.subjectId.empty()) return std::nullopt;
    return catalogue_->FindSubject(keeper_.subjectId);
}

// Replaces the whole set: fields missing from errors get an empty text, so a message from an
// earlier attempt disappears once its field is accepted.
void TrialObject::SetFieldErrors(const std::map<std::string, std::string>& errors) {
    QVariantMap all;
    for (const char* key : kFieldKeys) {
        const auto it = errors.find(key);
        all.insert(QString::fromLatin1(key), it == errors.end() ? QString() : QString::fromStdString(it->second));
    }
    fieldErrors_ = all;
    emit formChanged();
}

// Starts the form afresh: draft steps and old errors go, and the fields are filled from the
// current subject and trial.
QVariantMap TrialObject::openForm() {
    draft_.clear();
    formError_.clear();
    SetFieldErrors({});
    footstation::TrialFormText t;
    if (const std::optional<footstation::Subject> s = NextSubject()) t = footstation::SubjectFormText(*s);
    // Set after the subject's own text, so an id that the catalogue does not know still appears in
    // the form.
    t.subjectId = keeper_.subjectId;
    if (keeper_.trialSeconds > 0) t.trialSeconds = footstation::FormatShortest(keeper_.trialSeconds);
    if (keeper_.steadyStartSeconds > 0) t.steadyStartSeconds = footstation::FormatShortest(keeper_.steadyStartSeconds);
    return FormMap(t);
}

// Fills in a known subject's details for an id. The search trims the id but the answer carries it
// as given: \" S12 \" finds S12 and comes back with its spaces. The two trial times are removed,
// because they belong to the trial and not to the subject.
QVariantMap TrialObject::subjectFields(const QString& id) const {
    footstation::TrialFormText t;
    if (catalogue_ && !id.trimmed().isEmpty())
        if (const std::optional<footstation::Subject> s = catalogue_->FindSubject(id.trimmed().toStdString())) t = footstation::SubjectFormText(*s);
    t.subjectId = id.toStdString();
    QVariantMap m = FormMap(t);
    m.remove(QStringLiteral("trialSeconds"));
    m.remove(QStringLiteral("steadyStartSeconds"));
    return m;
}

// Applies the form in three stages: read and check all the text, save the subject, then set the
// next trial. A refusal in the first two returns false with keeper_ untouched, the reason being in
// the field errors or in formError_.
bool TrialObject::keepTrial(const QVariantMap& form) {
    footstation::TrialFormText text;
    text.subjectId = Field(form, "subjectId");
    text.name = Field(form, "name");
    text.birthYear = Field(form, "birthYear");
    text.sex = Field(form, "sex");
    text.heightCm = Field(form, "heightCm");
    text.massKg = Field(form, "massKg");
    text.trialSeconds = Field(form, "trialSeconds");
    text.steadyStartSeconds = Field(form, "steadyStartSeconds");
    const QString protocol = form.value(QStringLiteral("protocol")).toString();
    footstation::TrialForm read = footstation::ReadTrialForm(text, ThisYear());
    // A protocol's trials take its own length: the field is not read then.
    if (!protocol.isEmpty()) read.errors.erase("trialSeconds");
    formError_.clear();
    SetFieldErrors(read.errors);
    if (!read.ok()) return false;
    // A trial without a subject is allowed and needs no catalogue; with an id, the subject must be
    // saved before the trial is accepted.
    if (!read.subject.id.empty()) {
        if (!catalogue_) {
            formError_ = QStringLiteral("There is no catalogue: ") + lastError();
            emit formChanged();
            return false;
        }
        if (const std::string error = catalogue_->SaveSubject(read.subject); !error.empty()) {
            formError_ = QString::fromStdString(error);
            emit formChanged();
            return false;
        }
    }
    // Comes after SaveSubject, so that the mass it looks up is the one just saved.
    setSubjectId(QString::fromStdString(read.subject.id));
    setStance(form.value(QStringLiteral("stance")).toString());
    setVision(form.value(QStringLiteral("vision")).toString());
    setSurface(form.value(QStringLiteral("surface")).toString());
    setNote(form.value(QStringLiteral("note")).toString());
    // Must come before the length: without a protocol it resets trialSeconds to 0, and the typed
    // value is written on the next line.
    setProtocol(protocol);
    if (protocol.isEmpty()) setTrialSeconds(read.trialSeconds);
    setSteadyStartSeconds(read.steadyStartSeconds);
    return true;
}

// Adds one step to the draft, which lives in memory until saveDraftProtocol writes it. A refused
// repeat count leaves the draft as it was.
bool TrialObject::addProtocolStep(const QVariantMap& step) {
    const footstation::TypedNumber repeats = footstation::ReadTypedNumber(Field(step, "repeats"), footstation::kRepeatsField);
    SetFieldErrors(repeats.ok() ? std::map<std::string, std::string>{} : std::map<std::string, std::string>{{"repeats", repeats.error}});
    if (!repeats.ok()) return false;
    draft_.push_back({{Field(step, "stance"), Field(step, "vision"), Field(step, "surface"), Field(step, "note")},
                      static_cast<int>(*repeats.value)});
    emit formChanged();
    return true;
}

// Returns an empty text on success and the reason otherwise. A refused length is also shown beside
// its field.
QString TrialObject::saveDraftProtocol(const QString& name, const QString& trialSeconds) {
    const footstation::TypedNumber length = footstation::ReadTypedNumber(trialSeconds.toStdString(), footstation::kTrialLengthField);
    SetFieldErrors(length.ok() ? std::map<std::string, std::string>{} : std::map<std::string, std::string>{{"trialSeconds", length.error}});
    if (!length.ok()) return QString::fromStdString(length.error);
    footstation::Protocol p;
    p.name = name.trimmed().toStdString();
    // A length field accepted without a value is stored as 0.
    p.trialSeconds = length.value.value_or(0.0);
    p.steps = draft_;
    const std::string error = footstation::SaveProtocol(footstation::StorageLayout::DataRoot(), p);
    if (error.empty()) {
        // The list is read back from disk, so it shows what was stored. After a failed save the
        // draft is kept and can be saved again.
        protocols_ = footstation::LoadProtocols(footstation::StorageLayout::DataRoot());
        draft_.clear();
        emit formChanged();
    }
    emit trialChanged();
    return QString::fromStdString(error);
}

QString TrialObject::deleteSubject(const QString& id) {
    if (!catalogue_) return QStringLiteral("There is no catalogue.");
    return QString::fromStdString(catalogue_->DeleteSubject(id.toStdString()));
}

QString TrialObject::trialOf(const QString& recording) const {
    if (!catalogue_) return {};
    const std::optional<footstation::Trial> t = catalogue_->FindTrial(recording.toStdString());
    if (!t) return {};
    const std::string condition = footstation::ConditionText(t->condition);
    // A trial recorded without subject or condition says nothing (not a lone dash).
    if (t->subjectId.empty() && condition.empty()) return {};
    // With a condition but no subject the text starts \"no subject · \"; with a subject but no
    // condition it is the id alone.
    std::string text = t->subjectId.empty() ? "no subject" : t->subjectId;
    if (!condition.empty()) text += " · " + condition;
    return QString::fromStdString(text);
}

bool TrialObject::calibrationWarning() const {
    return !settings_.error.empty() || !bodyWeightWarning_.empty() || !calibrated() || calibrationOld();
}

bool TrialObject::calibrationOld() const {
    return calibrated() && footstation::CalibrationIsOld(keeper_.calibration, footstation::SystemWallClock().Now(), maxCalibrationAgeDays_);
}

// The first case that holds is shown: unreadable settings, then a body weight that does not fit,
// then missing calibration, then age. calibrationWarning marks the same cases, so a new one
// belongs in both.
QString TrialObject::calibrationText() const {
    if (!settings_.error.empty()) return QStringLiteral("Settings file unreadable: loads in units (see Calibrate…)");
    if (!bodyWeightWarning_.empty()) return QString::fromStdString(bodyWeightBrief_);
    if (!calibrated()) return QStringLiteral("Plates not calibrated: loads in units");
    const footstation::LocalDateTime now = footstation::SystemWallClock().Now();
    int days = 0;
    // The older of the two plates decides: 3 days on the left and 10 on the right give \"10 days
    // ago\". A date that gives no day count is taken as 0. Both factors are read without a check
    // here, which relies on calibrated() above.
    for (const auto* p : {&keeper_.calibration.left, &keeper_.calibration.right})
        days = std::max(days, footstation::DaysSince((*p)->date, now).value_or(0));
    const QString age = days == 0 ? QStringLiteral("today") : days == 1 ? QStringLiteral("1 day ago") : QString::number(days) + " days ago";
    return (calibrationOld() ? QStringLiteral("Calibration is old: ") : QStringLiteral("Plates calibrated ")) + age;
}

QString TrialObject::leftLoadText() const {
    if (!capture_) return {};
    if (capture_->ui().PlateSilent(true)) return QStringLiteral("–");  // never a frozen value
    // Each side uses its own factor, so one plate can be calibrated while the other still has none
    // to pass to LoadText.
    const auto k = keeper_.calibration.left ? std::optional<double>(keeper_.calibration.left->kgPerUnit) : std::nullopt;
    return QString::fromStdString(footstation::LoadText(capture_->ui().zuojiaoSum, k, subjectMass_));
}

QString TrialObject::rightLoadText() const {
    if (!capture_) return {};
    if (capture_->ui().PlateSilent(false)) return QStringLiteral("–");
    const auto k = keeper_.calibration.right ? std::optional<double>(keeper_.calibration.right->kgPerUnit) : std::nullopt;
    return QString::fromStdString(footstation::LoadText(capture_->ui().youjiaoSum, k, subjectMass_));
}

QString TrialObject::zeroQuestionText() const {
    if (!capture_) return {};
    return QString::fromStdString(footstation::ZeroQuestionDetail(capture_->ui().zuojiaoSum, capture_->ui().youjiaoSum, keeper_.calibration));
}

QString TrialObject::trialText() const {
    const footstation::TrialCondition& c = keeper_.condition;
    std::string text = keeper_.subjectId.empty() ? "No subject" : "Subject " + keeper_.subjectId;
    const std::string condition = footstation::ConditionText(c);
    if (!condition.empty()) text += " · " + condition;
    if (keeper_.trialSeconds > 0) text += " · " + footstation::FormatF0(keeper_.trialSeconds) + " s";
    return QString::fromStdString(text);
}

void TrialObject::SetRange(double& field, double v) {
    // Publishing the same value again must not cause another read of the settings file.
    if (field == v) return;
    field = v;  // the command line checked it; a range that is none (min >= max) takes no factor
    footstation::SetInstallationFactorRanges(limits_.leftRange, limits_.rightRange);  // for the review's side files too
    // The stored calibration is read again against the new range.
    settings_ = footstation::LoadSettings(footstation::StorageLayout::DataRoot(), limits_);
    keeper_.calibration = settings_.calibration;
    emit trialChanged();
    emit stateChanged();
}

// Starts a reading of one plate; any text but \"right\" means the left one. takeLoaded and
// takeCheck use it as well and then change the kind of reading. It returns at once, and the result
// is handled later by FinishReading.
void TrialObject::takeEmpty(const QString& plate) {
    samplerLeft_ = plate != QStringLiteral("right");
    samplerReading_ = Reading::Empty;
    // A new reading withdraws a factor still waiting for an answer, so acceptChange cannot store
    // it afterwards.
    pendingVerdict_.reset();
    if (!capture_) return;
    footstation::WeighingScaleCaptureUI& ui = capture_->ui();
    sampler_.engine = &ui;
    sampler_.left = samplerLeft_;
    sampler_.settings.steadySeconds = limits_.steadySeconds;
    sampler_.Begin();
    Say(QStringLiteral("Reading the empty plate… keep it still."));
    emit stateChanged();
}

// Gives the mass, or nothing for one of two reasons. A mass refused as typed is reported beside
// the field and leaves problem empty; an unusable empty reading is described in problem. The
// callers tell the two apart by that.
std::optional<double> TrialObject::MassForReading(bool left, const QString& massText, const char* field, QString& problem) {
    problem.clear();
    // Read as every typed number is: a decimal comma or point, the unit, the field's range; a
    // refusal is said beside the field.
    const footstation::TypedNumber mass = footstation::ReadTypedNumber(massText.toStdString(), footstation::kCalibrationMassField);
    SetFieldErrors(mass.ok() ? std::map<std::string, std::string>{} : std::map<std::string, std::string>{{field, mass.error}});
    if (!mass.ok()) return std::nullopt;
    // The empty reading is what the load is measured against, so it is checked before time is
    // spent on sampling.
    const std::string empty =
        footstation::EmptyReadingProblem(left ? settings_.emptyLeft : settings_.emptyRight, footstation::SystemWallClock().Now(), limits_);
    if (!empty.empty()) {
        problem = QString::fromStdString(empty) + QStringLiteral(".");
        return std::nullopt;
    }
    return *mass.value;
}

void TrialObject::takeLoaded(const QString& plate, const QString& massText) {
    QString problem;
    if (const std::optional<double> massKg = MassForReading(plate != QStringLiteral("right"), massText, "calibrationMass", problem)) {
        // Must come first: it sets the kind to Empty and puts up its own message, and the lines
        // below replace both.
        takeEmpty(plate);
        samplerReading_ = Reading::Loaded;
        samplerMass_ = *massKg;
        Say(QStringLiteral("Reading the plate with %1 kg on it… keep it still.").arg(QString::fromStdString(footstation::FormatShortest(*massKg))));
    } else if (!problem.isEmpty()) {
        Say(problem);
    }
    emit stateChanged();
}

void TrialObject::takeCheck(const QString& plate, const QString& massText) {
    const bool left = plate != QStringLiteral("right");
    QString problem;
    if (!(left ? keeper_.calibration.left : keeper_.calibration.right)) {
        checkText_ = QStringLiteral("Calibrate the plate first.");
    } else if (const std::optional<double> massKg = MassForReading(left, massText, "checkMass", problem)) {
        takeEmpty(plate);
        samplerReading_ = Reading::Check;
        samplerMass_ = *massKg;
        // Takes back the message from takeEmpty, since a check reports through checkText_ instead.
        Say({});
        checkText_ = QStringLiteral("Checking with %1 kg… keep it still.").arg(QString::fromStdString(footstation::FormatShortest(*massKg)));
    } else {
        checkText_ = problem;  // empty when the mass is refused beside its field
    }
    // Nothing counts as confirmed until FinishReading has compared the new reading.
    checkOk_ = false;
    emit stateChanged();
}

// Stores a factor for the side in pendingLeft_, which the caller has set together with the
// verdict, stamps it with the present time and saves the settings.
void TrialObject::StoreFactor(const footstation::PlateFactor& f) {
    const QString side = pendingLeft_ ? QStringLiteral("Left") : QStringLiteral("Right");
    (pendingLeft_ ? settings_.calibration.left : settings_.calibration.right) =
        footstation::PlateCalibration{f.kgPerUnit, footstation::IsoDateTime(footstation::SystemWallClock().Now())};
    const std::string error = footstation::SaveSettings(footstation::StorageLayout::DataRoot(), settings_);
    // The save has written the settings anew, so the complaint about an unreadable file no longer
    // applies.
    if (error.empty()) settings_.error.clear();
    keeper_.calibration = settings_.calibration;
    if (error.empty()) {
        Say(side + QStringLiteral(" plate calibrated: %1 kg per unit. Check it with a known mass below.")
                       .arg(QString::fromStdString(footstation::JsonNumber(f.kgPerUnit))),
            true);
        // Offers the check only for a factor that was saved, and drops the outcome of a check made
        // with the previous one.
        checkOffered_ = true;
        checkText_.clear();
    } else {
        Say(QString::fromStdString(error));
    }
}

void TrialObject::acceptChange() {
    if (!pendingVerdict_) return;
    // Copied out first, because the reset below destroys the verdict that holds it.
    const footstation::PlateFactor f = pendingVerdict_->factor;
    pendingVerdict_.reset();
    StoreFactor(f);
    emit stateChanged();
}

void TrialObject::rejectChange() {
    if (!pendingVerdict_) return;
    pendingVerdict_.reset();
    Say(QStringLiteral("The new factor was discarded; the plate keeps its last calibration."));
    emit stateChanged();
}

// Handles the result of a reading that has ended, according to what it was started for. Without a
// result there is nothing to report.
void TrialObject::FinishReading() {
    if (!sampler_.result) return;
    const footstation::PlateTotalReading& r = *sampler_.result;
    const QString side = samplerLeft_ ? QStringLiteral("Left") : QStringLiteral("Right");
    if (!r.ok()) {
        const QString why = side + " plate: " + QString::fromUtf8(footstation::CalibrationRefusalText(r.refusal).data()) + ".";
        // A refused reading is explained where its kind reports: a check in checkText_, the others
        // in the general message. Stored values stay as they were.
        if (samplerReading_ == Reading::Check) checkText_ = why;
        else Say(why);
        return;
    }
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
    // A reference into settings_, so the Empty case changes the stored reading itself and the save
    // that follows includes it.
    std::optional<footstation::EmptyReading>& empty = samplerLeft_ ? settings_.emptyLeft : settings_.emptyRight;
    switch (samplerReading_) {
    case Reading::Empty: {
        empty = footstation::EmptyReading{r.meanUnits, footstation::IsoDateTime(footstation::SystemWallClock().Now())};
        const std::string error = footstation::SaveSettings(root, settings_);
        if (error.empty()) settings_.error.clear();
        if (error.empty())
            Say(side + QStringLiteral(" plate empty: %1 units. Now put the known mass on it.").arg(r.meanUnits, 0, 'f', 1), true);
        else
            Say(QString::fromStdString(error));
        return;
    }
    case Reading::Loaded: {
        const footstation::FactorVerdict verdict = footstation::JudgeFactor(
            samplerLeft_, empty->units, r.meanUnits, samplerMass_,
            samplerLeft_ ? settings_.calibration.left : settings_.calibration.right, limits_);
        // Set before any branch, because StoreFactor takes its side from here, both directly below
        // and later through acceptChange.
        pendingLeft_ = samplerLeft_;
        if (!verdict.ok()) {
            Say(side + " plate refused: " + QString::fromStdString(verdict.reason) + ".");
        } else if (!verdict.question.empty()) {
            // A factor that raises a question is only held. It is stored by acceptChange, or
            // discarded by rejectChange or the next reading.
            pendingVerdict_ = verdict;
            Say(side + " plate: " + QString::fromStdString(verdict.question));
        } else {
            StoreFactor(verdict.factor);
        }
        return;
    }
    case Reading::Check: {
        const auto& plate = samplerLeft_ ? keeper_.calibration.left : keeper_.calibration.right;
        // The factor was there when the check began, but SetRange may have reloaded the
        // calibration since.
        if (!plate) return;
        // With 100 units empty, 310 loaded and 0.1 kg per unit the plate reads 21 kg. Against a
        // known 20 kg that is 21 / 20 - 1 = 0.05, shown as +5.0 %; a tolerance of 0.06 would pass
        // it and 0.02 would not.
        const double kg = (r.meanUnits - empty->units) * plate->kgPerUnit;
        const double off = kg / samplerMass_ - 1.0;
        checkOk_ = std::abs(off) <= limits_.checkToleranceFraction;
        checkText_ = side + QStringLiteral(" plate reads %1 kg for %2 kg (%3 %): %4")
                                .arg(QString::fromStdString(footstation::FormatF2(kg)),
                                     QString::fromStdString(footstation::JsonNumber(samplerMass_)),
                                     QString::fromStdString((off >= 0 ? "+" : "") + footstation::FormatF1(off * 100.0)),
                                     checkOk_ ? QStringLiteral("the calibration holds.")
                                              : QStringLiteral("more than %1 % off: calibrate the plate again.")
                                                    .arg(QString::fromStdString(footstation::JsonNumber(limits_.checkToleranceFraction * 100.0))));
        return;
    }
    }
}

// Compares the weight on both plates with the subject's recorded mass, for example 300 and 400
// units at 0.1 kg per unit as 70 kg. If a needed value is missing or isZhanding is false, warning
// stays empty and the previous one is cleared.
void TrialObject::UpdateBodyWeight() {
    std::string warning;
    if (capture_ && subjectMass_ && calibrated() && capture_->ui().isZhanding) {
        const footstation::WeighingScaleCaptureUI& ui = capture_->ui();
        const double kg = ui.zuojiaoSum * keeper_.calibration.left->kgPerUnit + ui.youjiaoSum * keeper_.calibration.right->kgPerUnit;
        warning = footstation::BodyWeightWarning(kg, *subjectMass_);
        bodyWeightBrief_ = footstation::BodyWeightWarning(kg, *subjectMass_, 0.10, true);
    }
    // Logs only when a warning first appears. This runs on every Publish, and the weight in the
    // text may change from one to the next.
    if (warning != bodyWeightWarning_ && !warning.empty() && bodyWeightWarning_.empty())
        footstation::Log::Warning("calibration: " + warning);
    bodyWeightWarning_ = warning;
}

// Runs before the station adds this object to the frame loop, so keeper_ has its session by the
// first tick.
void TrialObject::Joining(Station& station) { keeper_.session = &station.recordingSession(); }

void TrialObject::Publish() {
    // The change from running to stopped is seen once, so a reading is finished once.
    // Station::Tick runs the loop before it publishes, so this frame's sampling is already
    // included.
    if (samplerWasRunning_ && !sampler_.Running()) FinishReading();
    // After FinishReading, so that a factor stored just now is already used for the weight.
    UpdateBodyWeight();
    samplerWasRunning_ = sampler_.Running();
    emit stateChanged();
}

}  // namespace fsqt
