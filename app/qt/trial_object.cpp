#include "qt/trial_object.h"

#include <QQmlEngine>
#include <cmath>

#include "core/frame_loop.h"
#include "core/json_text.h"
#include "core/log.h"
#include "core/number_format.h"
#include "qt/station.h"
#include "review/calibrated_load.h"
#include "storage/storage_layout.h"
#ifdef FOOTSTATION_HAVE_CATALOGUE
#include "recordings/sqlite_catalogue.h"
#endif

namespace fsqt {

namespace {

std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

TrialObject::TrialObject(QObject* parent) : ComponentObject(parent) {
    keeper_.sampler = &sampler_;
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
#ifdef FOOTSTATION_HAVE_CATALOGUE
    if (!root.empty()) {
        auto db = std::make_unique<footstation::SqliteCatalogue>(footstation::SqliteCatalogue::PathIn(root));
        if (db->ok()) {
            catalogue_ = std::move(db);
            // The station has recovered what a crash left: those recordings' trials get their length.
            footstation::CompleteCutOffTrials(*catalogue_, footstation::StorageLayout::DataFolder(), footstation::StorageLayout::VideoFolder());
        } else {
            keeper_.lastError = db->error();
        }
    }
#endif
    keeper_.catalogue = catalogue_.get();
    settings_ = footstation::LoadSettings(root, limits_);
    keeper_.calibration = settings_.calibration;
    protocols_ = footstation::LoadProtocols(root);
    keeper_.startRecording = [this] {
        if (video_) video_->startRecording();
    };
    keeper_.stopRecording = [this] {
        if (video_) video_->stopRecording();
    };
}

TrialObject::~TrialObject() {
    if (deletePanel_) deletePanel_->panel().catalogue = nullptr;
    if (allDeletePanel_) allDeletePanel_->panel().catalogue = nullptr;
    Leave();
}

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

void TrialObject::setLiveCapture(CaptureUIObject* c) {
    capture_ = c;
    keeper_.capture = c ? &c->ui() : nullptr;
    emit linksChanged();
}

void TrialObject::setVideoCapture(MyCaptureObject* v) {
    video_ = v;
    emit linksChanged();
}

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

void TrialObject::setProtocol(const QString& name) {
    protocol_.clear();
    std::optional<footstation::Protocol> chosen;
    for (const footstation::Protocol& p : protocols_)
        if (QString::fromStdString(p.name) == name) chosen = p;
    if (chosen) protocol_ = name;
    keeper_.SetProtocol(chosen);
    if (!chosen) keeper_.trialSeconds = 0.0;
    emit trialChanged();
    emit stateChanged();
}

QString TrialObject::saveProtocol(const QString& name, const QVariantList& steps, double seconds) {
    footstation::Protocol p;
    p.name = name.trimmed().toStdString();
    p.trialSeconds = seconds;
    for (const QVariant& v : steps) {
        const QVariantMap m = v.toMap();
        p.steps.push_back({{m.value("stance").toString().toStdString(), m.value("vision").toString().toStdString(),
                            m.value("surface").toString().toStdString(), m.value("note").toString().toStdString()},
                           std::max(1, m.value("repeats", 1).toInt())});
    }
    const std::string error = footstation::SaveProtocol(footstation::StorageLayout::DataRoot(), p);
    if (error.empty()) protocols_ = footstation::LoadProtocols(footstation::StorageLayout::DataRoot());
    emit trialChanged();
    return QString::fromStdString(error);
}

std::optional<footstation::Subject> TrialObject::NextSubject() const {
    if (!catalogue_ || keeper_.subjectId.empty()) return std::nullopt;
    return catalogue_->FindSubject(keeper_.subjectId);
}

QString TrialObject::saveSubject(const QString& id, const QString& name, const QString& birthYear, const QString& sex,
                                 const QString& heightCm, const QString& massKg) {
    if (id.trimmed().isEmpty()) return QStringLiteral("The subject needs an ID.");
    if (!catalogue_) return QStringLiteral("There is no catalogue: ") + lastError();
    footstation::Subject s;
    s.id = id.trimmed().toStdString();
    s.name = name.trimmed().toStdString();
    if (const auto y = Number(birthYear)) s.birthYear = static_cast<int>(*y);
    s.sex = sex.trimmed().toStdString();
    s.heightCm = Number(heightCm);
    s.massKg = Number(massKg);
    if (s.massKg && !(*s.massKg > 0)) return QStringLiteral("The body mass must be above 0 kg.");
    const std::string error = catalogue_->SaveSubject(s);
    if (!error.empty()) return QString::fromStdString(error);
    setSubjectId(id);
    return {};
}

QVariantList TrialObject::subjects(const QString& search) const {
    QVariantList out;
    if (!catalogue_) return out;
    auto number = [](const std::optional<double>& v) { return v ? QString::number(*v) : QString(); };
    for (const footstation::Subject& s : catalogue_->Subjects(search.toStdString())) {
        out << QVariantMap{{"id", QString::fromStdString(s.id)},
                           {"name", QString::fromStdString(s.name)},
                           {"birthYear", s.birthYear ? QString::number(*s.birthYear) : QString()},
                           {"sex", QString::fromStdString(s.sex)},
                           {"heightCm", number(s.heightCm)},
                           {"massKg", number(s.massKg)}};
    }
    return out;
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

QString TrialObject::calibrationText() const {
    if (!settings_.error.empty()) return QStringLiteral("Settings file unreadable: loads in units (see Calibrate…)");
    if (!bodyWeightWarning_.empty()) return QString::fromStdString(bodyWeightBrief_);
    if (!calibrated()) return QStringLiteral("Plates not calibrated: loads in units");
    const footstation::LocalDateTime now = footstation::SystemWallClock().Now();
    int days = 0;
    for (const auto* p : {&keeper_.calibration.left, &keeper_.calibration.right})
        days = std::max(days, footstation::DaysSince((*p)->date, now).value_or(0));
    const QString age = days == 0 ? QStringLiteral("today") : days == 1 ? QStringLiteral("1 day ago") : QString::number(days) + " days ago";
    return (calibrationOld() ? QStringLiteral("Calibration is old: ") : QStringLiteral("Plates calibrated ")) + age;
}

QString TrialObject::leftLoadText() const {
    if (!capture_) return {};
    const auto k = keeper_.calibration.left ? std::optional<double>(keeper_.calibration.left->kgPerUnit) : std::nullopt;
    return QString::fromStdString(footstation::LoadText(capture_->ui().zuojiaoSum, k, subjectMass_));
}

QString TrialObject::rightLoadText() const {
    if (!capture_) return {};
    const auto k = keeper_.calibration.right ? std::optional<double>(keeper_.calibration.right->kgPerUnit) : std::nullopt;
    return QString::fromStdString(footstation::LoadText(capture_->ui().youjiaoSum, k, subjectMass_));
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
    if (field == v) return;
    field = v;  // the command line checked it; a range that is none (min >= max) takes no factor
    footstation::SetInstallationFactorRanges(limits_.leftRange, limits_.rightRange);  // for the review's side files too
    // The stored calibration is read again against the new range.
    settings_ = footstation::LoadSettings(footstation::StorageLayout::DataRoot(), limits_);
    keeper_.calibration = settings_.calibration;
    emit trialChanged();
    emit stateChanged();
}

void TrialObject::takeEmpty(const QString& plate) {
    samplerLeft_ = plate != QStringLiteral("right");
    samplerReading_ = Reading::Empty;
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

QString TrialObject::ReadingWithMassProblem(bool left, const QString& massText, double& massKg) const {
    const std::string problem =
        footstation::EmptyReadingProblem(left ? settings_.emptyLeft : settings_.emptyRight, footstation::SystemWallClock().Now(), limits_);
    if (!problem.empty()) return QString::fromStdString(problem) + QStringLiteral(".");
    const std::optional<double> mass = Number(massText);
    if (!mass || !(*mass > 0))
        return QString::fromUtf8(footstation::CalibrationRefusalText(footstation::CalibrationRefusal::BadMass).data());
    massKg = *mass;
    return {};
}

void TrialObject::takeLoaded(const QString& plate, const QString& massText) {
    double massKg = 0;
    if (const QString problem = ReadingWithMassProblem(plate != QStringLiteral("right"), massText, massKg); !problem.isEmpty()) {
        Say(problem);
    } else {
        takeEmpty(plate);
        samplerReading_ = Reading::Loaded;
        samplerMass_ = massKg;
        Say(QStringLiteral("Reading the plate with %1 kg on it… keep it still.").arg(QString::fromStdString(footstation::JsonNumber(massKg))));
    }
    emit stateChanged();
}

void TrialObject::takeCheck(const QString& plate, const QString& massText) {
    const bool left = plate != QStringLiteral("right");
    double massKg = 0;
    if (!(left ? keeper_.calibration.left : keeper_.calibration.right)) {
        checkText_ = QStringLiteral("Calibrate the plate first.");
    } else if (const QString problem = ReadingWithMassProblem(left, massText, massKg); !problem.isEmpty()) {
        checkText_ = problem;
    } else {
        takeEmpty(plate);
        samplerReading_ = Reading::Check;
        samplerMass_ = massKg;
        Say({});
        checkText_ = QStringLiteral("Checking with %1 kg… keep it still.").arg(QString::fromStdString(footstation::JsonNumber(massKg)));
    }
    checkOk_ = false;
    emit stateChanged();
}

void TrialObject::StoreFactor(const footstation::PlateFactor& f) {
    const QString side = pendingLeft_ ? QStringLiteral("Left") : QStringLiteral("Right");
    (pendingLeft_ ? settings_.calibration.left : settings_.calibration.right) =
        footstation::PlateCalibration{f.kgPerUnit, footstation::IsoDateTime(footstation::SystemWallClock().Now())};
    const std::string error = footstation::SaveSettings(footstation::StorageLayout::DataRoot(), settings_);
    if (error.empty()) settings_.error.clear();
    keeper_.calibration = settings_.calibration;
    if (error.empty()) {
        Say(side + QStringLiteral(" plate calibrated: %1 kg per unit. Check it with a known mass below.")
                       .arg(QString::fromStdString(footstation::JsonNumber(f.kgPerUnit))),
            true);
        checkOffered_ = true;
        checkText_.clear();
    } else {
        Say(QString::fromStdString(error));
    }
}

void TrialObject::acceptChange() {
    if (!pendingVerdict_) return;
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

void TrialObject::FinishReading() {
    if (!sampler_.result) return;
    const footstation::PlateTotalReading& r = *sampler_.result;
    const QString side = samplerLeft_ ? QStringLiteral("Left") : QStringLiteral("Right");
    if (!r.ok()) {
        const QString why = side + " plate: " + QString::fromUtf8(footstation::CalibrationRefusalText(r.refusal).data()) + ".";
        if (samplerReading_ == Reading::Check) checkText_ = why;
        else Say(why);
        return;
    }
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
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
        pendingLeft_ = samplerLeft_;
        if (!verdict.ok()) {
            Say(side + " plate refused: " + QString::fromStdString(verdict.reason) + ".");
        } else if (!verdict.question.empty()) {
            pendingVerdict_ = verdict;
            Say(side + " plate: " + QString::fromStdString(verdict.question));
        } else {
            StoreFactor(verdict.factor);
        }
        return;
    }
    case Reading::Check: {
        const auto& plate = samplerLeft_ ? keeper_.calibration.left : keeper_.calibration.right;
        if (!plate) return;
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

void TrialObject::UpdateBodyWeight() {
    std::string warning;
    if (capture_ && subjectMass_ && calibrated() && capture_->ui().isZhanding) {
        const footstation::WeighingScaleCaptureUI& ui = capture_->ui();
        const double kg = ui.zuojiaoSum * keeper_.calibration.left->kgPerUnit + ui.youjiaoSum * keeper_.calibration.right->kgPerUnit;
        warning = footstation::BodyWeightWarning(kg, *subjectMass_);
        bodyWeightBrief_ = footstation::BodyWeightWarning(kg, *subjectMass_, 0.10, true);
    }
    if (warning != bodyWeightWarning_ && !warning.empty() && bodyWeightWarning_.empty())
        footstation::Log::Warning("calibration: " + warning);
    bodyWeightWarning_ = warning;
}

void TrialObject::Publish() {
    if (samplerWasRunning_ && !sampler_.Running()) FinishReading();
    UpdateBodyWeight();
    samplerWasRunning_ = sampler_.Running();
    emit stateChanged();
}

}  // namespace fsqt
