#include "qt/trial_object.h"

#include <QQmlEngine>
#include <cmath>

#include "core/frame_loop.h"
#include "core/number_format.h"
#include "qt/station.h"
#include "review/calibrated_load.h"
#include "storage/storage_layout.h"
#ifdef FOOTSTATION_HAVE_CATALOGUE
#include "recordings/station_catalogue.h"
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
    keeper_.catalogue = catalogue_.get();
    settings_ = footstation::LoadSettings(root);
    keeper_.calibration = settings_.calibration;
    protocols_ = footstation::LoadProtocols(root);
    keeper_.startRecording = [this] {
        if (video_) video_->record();  // the station's rule: it asks while a plate is silent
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

bool TrialObject::calibrationOld() const {
    return calibrated() && footstation::CalibrationIsOld(keeper_.calibration, footstation::SystemWallClock().Now(), maxCalibrationAgeDays_);
}

QString TrialObject::calibrationText() const {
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
    if (capture_->ui().PlateSilent(true)) return QStringLiteral("–");  // never a frozen value
    const auto k = keeper_.calibration.left ? std::optional<double>(keeper_.calibration.left->kgPerUnit) : std::nullopt;
    return QString::fromStdString(footstation::LoadText(capture_->ui().zuojiaoSum, k, subjectMass_));
}

QString TrialObject::rightLoadText() const {
    if (!capture_) return {};
    if (capture_->ui().PlateSilent(false)) return QStringLiteral("–");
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

void TrialObject::takeEmpty(const QString& plate) {
    samplerLeft_ = plate != QStringLiteral("right");
    samplerLoaded_ = false;
    if (!capture_) return;
    footstation::WeighingScaleCaptureUI& ui = capture_->ui();
    sampler_.engine = &ui;
    sampler_.left = samplerLeft_;
    sampler_.Begin();
    calibrationMessage_ = QStringLiteral("Reading the empty plate… keep it still.");
    emit stateChanged();
}

void TrialObject::takeLoaded(const QString& plate, double massKg) {
    const bool left = plate != QStringLiteral("right");
    if (!(left ? settings_.emptyLeft : settings_.emptyRight)) {
        calibrationMessage_ = QStringLiteral("Take the empty plate's reading first.");
        emit stateChanged();
        return;
    }
    if (!(massKg > 0) || !std::isfinite(massKg)) {
        calibrationMessage_ = QString::fromUtf8(footstation::CalibrationRefusalText(footstation::CalibrationRefusal::BadMass).data());
        emit stateChanged();
        return;
    }
    takeEmpty(plate);
    samplerLoaded_ = true;
    samplerMass_ = massKg;
    calibrationMessage_ = QStringLiteral("Reading the plate with %1 kg on it… keep it still.").arg(massKg);
    emit stateChanged();
}

void TrialObject::FinishReading() {
    if (!sampler_.result) return;
    const footstation::PlateTotalReading& r = *sampler_.result;
    const QString side = samplerLeft_ ? QStringLiteral("Left") : QStringLiteral("Right");
    if (!r.ok()) {
        calibrationMessage_ = side + " plate: " + QString::fromUtf8(footstation::CalibrationRefusalText(r.refusal).data()) + ".";
        return;
    }
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
    std::optional<double>& empty = samplerLeft_ ? settings_.emptyLeft : settings_.emptyRight;
    if (!samplerLoaded_) {
        empty = r.meanUnits;
        const std::string error = footstation::SaveSettings(root, settings_);
        calibrationMessage_ = error.empty() ? side + QStringLiteral(" plate empty: %1 units. Now put the known mass on it.")
                                                      .arg(r.meanUnits, 0, 'f', 1)
                                            : QString::fromStdString(error);
        return;
    }
    const footstation::PlateFactor f = footstation::CalibrationFactor(*empty, r.meanUnits, samplerMass_);
    if (!f.ok()) {
        calibrationMessage_ = side + " plate: " + QString::fromUtf8(footstation::CalibrationRefusalText(f.refusal).data()) + ".";
        return;
    }
    (samplerLeft_ ? settings_.calibration.left : settings_.calibration.right) =
        footstation::PlateCalibration{f.kgPerUnit, footstation::IsoDateTime(footstation::SystemWallClock().Now())};
    const std::string error = footstation::SaveSettings(root, settings_);
    keeper_.calibration = settings_.calibration;
    calibrationMessage_ = error.empty() ? side + QStringLiteral(" plate calibrated: %1 kg per unit.").arg(f.kgPerUnit, 0, 'g', 5)
                                        : QString::fromStdString(error);
}

void TrialObject::Joining(Station& station) { keeper_.session = &station.recordingSession(); }

void TrialObject::Publish() {
    if (samplerWasRunning_ && !sampler_.Running()) FinishReading();
    samplerWasRunning_ = sampler_.Running();
    emit stateChanged();
}

}  // namespace fsqt
