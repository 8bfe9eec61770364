/*
 * Gathers the open recording, its current span and the details set for it into one report
 * description, then exports that as a PDF on a worker thread. TrialReportObject prepares the
 * description on the calling thread and hands ReportWriting a closure. ReportWriting runs it under
 * a future watcher and turns its result into path, message and failure flag. One report is written
 * at a time, guarded by writing_. Outcomes travel from Set through changed to resultChanged, which
 * the QML properties follow.
 */
#include "qt/trial_report_object.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "core/log.h"
#include "platform/folders.h"
#if FOOTSTATION_HAVE_REPORT
#include "report/trial_report.h"
#endif
#include "review/recording_csv.h"
#include "storage/storage_layout.h"

namespace fsqt {

#if FOOTSTATION_HAVE_REPORT
namespace {

// Blank text, spaces included, counts as not given; other text is passed on untrimmed.
std::optional<std::string> Given(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text.toStdString();
}

}  // namespace
#endif

bool ReportWriting::Available() {
#if FOOTSTATION_HAVE_REPORT
    return true;
#else
    return false;
#endif
}

bool ReportWriting::Start(std::function<Written()> write, const std::string& what) {
    if (writing_) return false;
    // Set before the message, because changed() also tells listeners that writing has begun, and
    // Set does not compare writing_ itself.
    writing_ = true;
    Set({}, QStringLiteral("Writing the report …"), false);
    auto* watcher = new QFutureWatcher<Written>(this);
    // Connected before setFuture so that a quick worker's finish is not missed. With `this` as
    // context the handler runs on this object's thread, and not at all once the object is gone.
    connect(watcher, &QFutureWatcher<Written>::finished, this, [this, watcher, what] {
        const Written w = watcher->result();
        watcher->deleteLater();
        writing_ = false;
        path_.clear();  // announce a repeated message too
        if (w.error.empty()) {
            footstation::Log::Info("wrote the report of " + what + " to " + w.path);
            const QString written = QString::fromStdString(w.path);
            Set(written, QStringLiteral("Report written to %1").arg(written), false);
        } else {
            footstation::Log::Error("report " + what + " failed: " + w.error);
            Set({}, QStringLiteral("Report failed: %1").arg(QString::fromStdString(w.error)), true);
        }
    });
    watcher->setFuture(QtConcurrent::run(std::move(write)));
    return true;
}

void ReportWriting::Set(const QString& path, const QString& message, bool failed) {
    if (path == path_ && message == message_ && failed == failed_) return;
    path_ = path;
    message_ = message;
    failed_ = failed;
    emit changed();
}

TrialReportObject::TrialReportObject(QObject* parent) : QObject(parent) {
    connect(&writing_, &ReportWriting::changed, this, &TrialReportObject::resultChanged);
}

void TrialReportObject::setMeasures(BalanceMeasuresObject* m) {
    if (m == measures_) return;
    measures_ = m;
    emit measuresChanged();
}

bool TrialReportObject::write() {
    // Checked before any Refuse, which would replace the running report's message.
    if (writing_.writing()) return false;
#if !FOOTSTATION_HAVE_REPORT
    writing_.Refuse(QStringLiteral("No report: this build of the station has no trial report"));
    return false;
#else
    if (!measures_ || !measures_->loaded()) {
        writing_.Refuse(QStringLiteral("No report: no recording is open"));
        return false;
    }
    // Named after the recording's file name alone: a name never leads out of the export folder.
    const std::string name = footstation::PathToUtf8(footstation::PathFromUtf8(measures_->recording().toStdString()).filename());
    // For "day1/walk.csv" the name is "walk.csv" and the base "walk.csv-report"; an empty name
    // gives "recording-report".
    const std::string base = (name.empty() ? std::string("recording") : name) + "-report";
    // The worker draws from its own copy of the prepared recording.
    footstation::GivenDetails given{Given(subject_), Given(condition_), Given(calibration_)};
    footstation::ReportRecording r = footstation::AnalyseRecording(
        name.empty() ? "recording" : name, std::make_shared<const footstation::RecordingMeasures>(measures_->prepared()),
        measures_->current().span, trials_ ? trials_->catalogue() : nullptr,
        footstation::StorageLayout::DataFilePath(name), given);
    // Must be filled in before the lambda below copies r.
    r.geometry = {measures_->plateWidthCm(), measures_->plateLengthCm(), measures_->plateDistanceCm()};
    return writing_.Start(
        [r, folder = footstation::ExportFolder(), base]() -> ReportWriting::Written {
            const footstation::TrialReportExport e = footstation::ExportTrialReport(r, nullptr, folder, base);
            return {e.error, footstation::PathToUtf8(e.pdf)};
        },
        base);
#endif
}

}  // namespace fsqt
