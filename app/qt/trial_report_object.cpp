#include "qt/trial_report_object.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "core/log.h"
#include "platform/folders.h"
#if FOOTSTATION_HAVE_REPORT
#include "report/trial_report.h"
#endif
#include "recordings/trial_keeper.h"
#include "review/recording_csv.h"
#include "storage/storage_layout.h"

namespace fsqt {

#if FOOTSTATION_HAVE_REPORT
namespace {

std::optional<std::string> Given(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text.toStdString();
}

}  // namespace
#endif

void TrialReportObject::setMeasures(BalanceMeasuresObject* m) {
    if (m == measures_) return;
    measures_ = m;
    emit measuresChanged();
}

bool TrialReportObject::available() {
#if FOOTSTATION_HAVE_REPORT
    return true;
#else
    return false;
#endif
}

bool TrialReportObject::write() {
    if (writing_) return false;
#if !FOOTSTATION_HAVE_REPORT
    SetResult({}, QStringLiteral("No report: this build of the station has no trial report"));
    return false;
#else
    if (!measures_ || !measures_->loaded()) {
        SetResult({}, QStringLiteral("No report: no recording is open"));
        return false;
    }
    // Named after the recording's file name alone: a name never leads out of the export folder.
    const std::string name = footstation::PathToUtf8(footstation::PathFromUtf8(measures_->recording().toStdString()).filename());
    const std::string base = (name.empty() ? std::string("recording") : name) + "-report";
    // The worker draws from its own copy of the prepared recording and of the span's measures.
    auto prepared = std::make_shared<const footstation::RecordingMeasures>(measures_->prepared());
    footstation::ReportRecording r;
    r.name = name.empty() ? "recording" : name;
    r.date = footstation::DateFromRecordingName(r.name);
    r.subject = Given(subject_);
    r.condition = Given(condition_);
    r.calibration = Given(calibration_);
    r.geometry = {measures_->plateWidthCm(), measures_->plateLengthCm(), measures_->plateDistanceCm()};
    r.measures = measures_->current();
    {
        std::optional<footstation::Trial> trial;
        std::optional<footstation::Subject> subject;
        if (footstation::Catalogue* catalogue = trials_ ? trials_->catalogue() : nullptr) {
            trial = catalogue->FindTrial(name);
            if (trial && !trial->subjectId.empty()) subject = catalogue->FindSubject(trial->subjectId);
        }
        const std::filesystem::path dataFile = footstation::StorageLayout::DataFilePath(name);
        const footstation::CalibrationFileRead side = dataFile.empty() ? footstation::CalibrationFileRead{} : footstation::ReadRecordingCalibration(dataFile);
        const footstation::StationCalibration& calibration = side.calibration;
        footstation::FillFromTrial(r, trial, subject, calibration, footstation::RecordingCalibrationNote(side, trial));
        r.kg = footstation::MeasureLoadsKg(measures_->data(), r.measures.span, calibration);
    }
    writing_ = true;
    SetResult({}, QStringLiteral("Writing the report …"));
    auto* watcher = new QFutureWatcher<footstation::TrialReportExport>(this);
    connect(watcher, &QFutureWatcher<footstation::TrialReportExport>::finished, this, [this, watcher, base] {
        const footstation::TrialReportExport e = watcher->result();
        watcher->deleteLater();
        writing_ = false;
        path_.clear();  // announce a repeated message too
        if (e.error.empty()) {
            const QString written = QString::fromStdString(footstation::PathToUtf8(e.pdf));
            footstation::Log::Info("wrote the report of " + base + " to " + footstation::PathToUtf8(e.pdf));
            SetResult(written, QStringLiteral("Report written to %1").arg(written));
        } else {
            footstation::Log::Error("report " + base + " failed: " + e.error);
            SetResult({}, QStringLiteral("Report failed: %1").arg(QString::fromStdString(e.error)));
        }
    });
    watcher->setFuture(QtConcurrent::run([prepared, r, folder = footstation::ExportFolder(), base]() mutable {
        r.prepared = prepared.get();
        return footstation::ExportTrialReport(r, nullptr, folder, base);
    }));
    return true;
#endif
}

void TrialReportObject::SetResult(const QString& path, const QString& message) {
    if (path == path_ && message == message_) return;
    path_ = path;
    message_ = message;
    emit resultChanged();
}

}  // namespace fsqt
