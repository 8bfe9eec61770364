/*
 * Turns a two-plate recording into measures and display texts for QML, and writes the chosen span
 * to a file in the background. The work has two steps: Prepare reads the trial and builds
 * prepared_ from samples and geometry, then Measure cuts out the span and refreshes the maps, rows
 * and texts. A new recording or plate distance runs both steps, a new span only the second. Export
 * hands copies of the state to a worker thread and reports back through SetExport. The members
 * have no lock, so calls belong on the object's own thread.
 */
#include "qt/balance_measures_object.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QtQml/qqmlengine.h>
#include <cmath>

#include "core/log.h"
#include "platform/folders.h"
#include "qt/station.h"
#include "analysis/analysed_recording.h"
#include "analysis/measure_texts.h"
#include "review/calibrated_load.h"
#include "review/recording_csv.h"
#include "review/trial_csv.h"
#include "storage/storage_layout.h"

namespace fsqt {

namespace {

QVariantMap Map(const std::vector<footstation::NamedMeasure>& measures, std::size_t samples) {
    QVariantMap map;
    map.insert(QStringLiteral("samples"), static_cast<qulonglong>(samples));
    // A measure without a value gets no key at all, while "samples" is there even when it is 0.
    for (const footstation::NamedMeasure& n : measures)
        if (n.value) map.insert(QString::fromLatin1(n.name), *n.value);
    return map;
}

QString Utf8(const std::filesystem::path& path) { return QString::fromStdString(footstation::PathToUtf8(path)); }

}  // namespace

// Measuring the still empty recording fills the maps, rows and texts, so that bindings have
// something to read before a recording is set.
BalanceMeasuresObject::BalanceMeasuresObject(QObject* parent) : QObject(parent) { Measure(); }

void BalanceMeasuresObject::classBegin() {
    // The installation's geometry as the default; settings written in the scene come after this.
    if (Station* s = Station::Of(qmlEngine(this))) {
        // Assigned directly, without Prepare: the next recording set is prepared with these
        // distances anyway.
        geometry_ = s->installation().settings().Plates();
        emit geometryChanged();
    }
}

void BalanceMeasuresObject::setRecordingData(footstation::RecordingRead recording, const QString& name) {
    setRecordingData(std::make_shared<const footstation::RecordingRead>(std::move(recording)), name);
}

void BalanceMeasuresObject::setRecordingData(std::shared_ptr<const footstation::RecordingRead> recording, const QString& name) {
    // data_ is never null, since Prepare and data() dereference it unchecked; a null recording
    // becomes an empty one.
    data_ = recording ? std::move(recording) : std::make_shared<const footstation::RecordingRead>();
    loaded_ = true;
    status_.clear();
    const bool renamed = recording_ != name;
    // The name must be in place before Prepare, which finds the trial's files through it.
    // recordingChanged follows last, when the measures already belong to the new recording.
    recording_ = name;
    SetExport({}, {});
    Prepare();
    if (renamed) emit recordingChanged();
}

void BalanceMeasuresObject::setRecording(const QString& name) {
    // The same name is read again only if the last attempt failed, so setting it once more is a
    // retry. After setRecordingData the recording counts as loaded, and its name does not lead to
    // a read from disk.
    if (name == recording_ && (loaded_ || name.isEmpty())) return;
    recording_ = name;
    // The old samples go before the read, so a failed read leaves an empty recording with the
    // reason in status_, not the former recording under the new name.
    data_ = std::make_shared<const footstation::RecordingRead>();
    loaded_ = false;
    status_.clear();
    if (!name.isEmpty()) {
        const std::filesystem::path file = footstation::StorageLayout::DataFilePath(name.toStdString());
        try {
            if (file.empty()) throw footstation::DataFileError("there is no data root");
            data_ = std::make_shared<const footstation::RecordingRead>(footstation::ReadDataFile(file));
            loaded_ = true;
        } catch (const footstation::DataFileError& e) {
            status_ = QString::fromUtf8(e.what());
            footstation::Log::Error("balance measures: " + name.toStdString() + ": " + e.what());
        }
    }
    SetExport({}, {});
    Prepare();
    emit recordingChanged();
}

void BalanceMeasuresObject::setSpanStart(double percent) {
    if (percent == spanStart_) return;
    spanStart_ = percent;
    // Sent before Measure: a listener to spanChanged still reads the old span's measures, and the
    // new ones are announced by measuresChanged.
    emit spanChanged();
    Measure();
}

void BalanceMeasuresObject::setSpanEnd(double percent) {
    if (percent == spanEnd_) return;
    spanEnd_ = percent;
    emit spanChanged();
    Measure();
}

void BalanceMeasuresObject::SetGeometry(double& field, double cm) {
    // A distance that is not a positive number would make every position infinite: keep the last.
    if (!(cm > 0.0) || !std::isfinite(cm) || cm == field) return;
    // field refers into geometry_, so the Prepare below already works with the new distance. The
    // negated comparison above also turns away NaN, which a test for cm <= 0 would let through.
    field = cm;
    emit geometryChanged();
    Prepare();
}

void BalanceMeasuresObject::Prepare() {
    // The calibration, trial and silent spans the recording was made with, from beside its data file.
    const std::filesystem::path file =
        recording_.isEmpty() ? std::filesystem::path() : footstation::StorageLayout::DataFilePath(recording_.toStdString());
    trial_ = file.empty() ? footstation::ExportTrial{} : footstation::ExportTrialOf(file);
    // Needs a successful load as well as a name, so a recording that could not be read shows no
    // details.
    detailsText_ = file.empty() || !loaded_ ? QString()
                                            : QString::fromStdString(footstation::RecordingDetailsLine(
                                                  trial_.subjectId, trial_.subjectName, trial_.condition, trial_.calibration));
    prepared_ = footstation::RecordingMeasures(footstation::RecordingSamples(*data_), geometry_, footstation::kRecordingRateHz,
                                               trial_.silentSpans);
    Measure();
}

void BalanceMeasuresObject::Measure() {
    // Everything below derives from current_ and trial_, so this comes first; the single
    // measuresChanged at the end announces a consistent set.
    current_ = prepared_.Measure(footstation::SpanFromPercent(spanStart_, spanEnd_, prepared_.Samples()));
    left_ = Map(footstation::NamedMeasures(current_.left), current_.left.samples);
    right_ = Map(footstation::NamedMeasures(current_.right), current_.right.samples);
    combined_ = Map(footstation::NamedMeasures(current_.combined), current_.combined.samples);
    load_ = Map(footstation::NamedMeasures(current_.load), current_.load.samples);
    load_.insert(QStringLiteral("loadedSamples"), static_cast<qulonglong>(current_.load.loadedSamples));
    const footstation::CalibratedLoads kg = footstation::MeasureLoadsKg(current_.load, trial_.calibration);
    for (const auto& [key, value] : {std::pair{"leftMeanKg", kg.leftMeanKg}, std::pair{"rightMeanKg", kg.rightMeanKg},
                                     std::pair{"bothMeanKg", kg.bothMeanKg}})
        if (value) load_.insert(QString::fromLatin1(key), *value);  // absent reads "–"
    load_.insert(QStringLiteral("calibrated"), trial_.calibration.Complete());
    rows_.clear();
    for (const footstation::MeasureRowText& r : footstation::MeasuresPanelRows(current_))
        rows_ << QVariantMap{{QStringLiteral("key"), QString::fromStdString(r.key)},
                             {QStringLiteral("label"), QString::fromStdString(r.label)},
                             {QStringLiteral("unit"), QString::fromStdString(r.unit)},
                             {QStringLiteral("cells"), QStringList{QString::fromStdString(r.cells[0]), QString::fromStdString(r.cells[1]),
                                                                   QString::fromStdString(r.cells[2])}}};
    loadText_ = QString::fromStdString(footstation::LoadLine(current_.load, kg, trial_.calibration.Complete()));
    spanText_ = QString::fromStdString(footstation::SpanLine(current_));
    summaryText_ = QString::fromStdString(footstation::SummaryLine(current_));
    leftOutText_ = QString::fromStdString(footstation::LeftOutLine(current_));
    leftOutShort_ = QString::fromStdString(footstation::LeftOutShort(current_));
    emit measuresChanged();
}

void BalanceMeasuresObject::setExportFormat(const QString& name) {
    const std::optional<footstation::ExportFormat> format = footstation::ParseExportFormat(name.toStdString());
    if (!format || *format == format_) return;
    format_ = *format;
    emit exportFormatChanged();
}

namespace {
// exportFormatLabels lists its labels in this same order; a format added or moved here needs the
// same change there, or names and labels no longer pair up.
constexpr footstation::ExportFormat kFormats[] = {footstation::ExportFormat::Csv, footstation::ExportFormat::C3d,
                                                  footstation::ExportFormat::Mot, footstation::ExportFormat::Tsv};
}  // namespace

QStringList BalanceMeasuresObject::exportFormats() const {
    QStringList names;
    // fromLatin1 reads up to a terminating zero, so the format names must be zero-terminated.
    for (const footstation::ExportFormat f : kFormats) names << QString::fromLatin1(footstation::ExportFormatName(f).data());
    return names;
}

QStringList BalanceMeasuresObject::exportFormatLabels() const {
    return {QStringLiteral("CSV"), QStringLiteral("C3D"), QStringLiteral(".mot"), QStringLiteral("TSV")};
}

bool BalanceMeasuresObject::exportCsv() { return Export(footstation::ExportFormat::Csv); }

bool BalanceMeasuresObject::exportRecording() { return Export(format_); }

// True means only that the task was started; success or failure arrives later in exportMessage.
// The format is a parameter, so changing exportFormat meanwhile does not affect a running export.
bool BalanceMeasuresObject::Export(footstation::ExportFormat format) {
    if (exporting_) return false;
    if (!loaded_) {
        SetExport({}, QStringLiteral("Nothing to export: no recording is open"));
        return false;
    }
    // Named after the recording's file name alone (a name never leads out of the export folder),
    // without the video's extension: recording_….mp4 exports as recording_….csv (….c3d, …).
    const std::filesystem::path file = footstation::PathFromUtf8(recording_.toStdString()).filename();
    // The comparison is case-sensitive and only .mp4 is cut: "a.mp4" gives "a", but "a.MP4" and
    // "a.b" stay whole.
    std::string base = footstation::PathToUtf8(file.extension() == ".mp4" ? file.stem() : file);
    if (base.empty()) base = "recording";
    // The span the panel names: the chart's zoom window.
    const footstation::SampleSpan span = footstation::SpanFromPercent(spanStart_, spanEnd_, prepared_.Samples());
    // Set before SetExport, because exporting is announced by the same exportChanged signal and
    // its readers must find the new value.
    exporting_ = true;
    SetExport({}, QStringLiteral("Exporting %1 …").arg(recording_));
    // The task holds its own share of the recording; the watcher, a child of this object, brings
    // the result back to the GUI thread (and nothing, when this object is gone by then).
    auto* watcher = new QFutureWatcher<footstation::RecordingExport>(this);
    // Connected before setFuture, so that even a task that ends at once is not missed.
    connect(watcher, &QFutureWatcher<footstation::RecordingExport>::finished, this, [this, watcher, base] {
        const footstation::RecordingExport e = watcher->result();
        watcher->deleteLater();
        exporting_ = false;
        exportPath_.clear();  // announce a repeated message too
        if (e.result.ok()) {
            footstation::Log::Info("exported " + base + " to " + footstation::PathToUtf8(e.path));
            SetExport(Utf8(e.path), QStringLiteral("Exported to %1").arg(Utf8(e.path)));
        } else {
            footstation::Log::Error("export of " + base + " failed: " + e.result.error);
            SetExport({}, QStringLiteral("Export failed: %1").arg(QString::fromUtf8(e.result.error.c_str())));
        }
    });
    // Each capture is a copy and none is this, so the task outlives the object and is untouched by
    // a new recording, zoom or geometry. The copied pointer keeps the samples alive that the views
    // below look into.
    watcher->setFuture(QtConcurrent::run([data = data_, geometry = geometry_, format, name = recording_.toStdString(),
                                          folder = footstation::ExportFolder(), base, span, trial = trial_] {
        footstation::RecordingSamples all(*data), shown;
        // Keeps the cut inside the samples: with 1000 pairs, a span from 900 with count 200
        // becomes 100 pairs, and one starting at 1200 becomes empty at 1000.
        const std::size_t first = std::min(span.first, all.Pairs());
        const std::size_t count = std::min(span.count, all.Pairs() - first);
        shown.left = all.left.subspan(first, count);
        shown.right = all.right.subspan(first, count);
        // first goes along because shown begins at its own index 0 and has lost its place in the
        // recording.
        const footstation::ExportContent content = footstation::ExportRecording(shown, geometry, format, trial, name, first);
        return footstation::ExportRecordingInto(content, format, folder, base);
    }));
    return true;
}

void BalanceMeasuresObject::SetExport(const QString& path, const QString& message) {
    // exporting_ is not compared here, so a change of that flag is announced only if the path or
    // message changes with it.
    if (path == exportPath_ && message == exportMessage_) return;
    exportPath_ = path;
    exportMessage_ = message;
    emit exportChanged();
}

}  // namespace fsqt
