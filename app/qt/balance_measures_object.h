#pragma once
// The review's balance measures (QML type BalanceMeasures): the measures of a recording's visible
// span, recomputed as the span changes, and the export of the recording as CSV, C3D, .mot or TSV
// (exchange/recording_export.h).
//
// The recording comes either by name (`recording`, the bare video file name: its data file is
// read from the data folder) or from C++ with setRecordingData() (the review's loaded recording).
// The span is the chart's zoom window: `spanStart` and `spanEnd` in percent of the x axis over
// the sample indices. The plate geometry defaults to the station's installation settings.
//
// Results: `left`, `right`, `combined` and `load` map the measures' names ("meanVelocityCmPerS",
// "ellipseArea95Cm2", …, and "samples") to numbers; a measure that the span cannot give is missing
// from its map (undefined in QML), never NaN.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include "review/balance_measures.h"
#include "exchange/recording_export.h"
#include "review/recording_csv.h"
#include "storage/data_file.h"

namespace fsqt {

class BalanceMeasuresObject : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_NAMED_ELEMENT(BalanceMeasures)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString recording READ recording WRITE setRecording NOTIFY recordingChanged)
    Q_PROPERTY(double spanStart READ spanStart WRITE setSpanStart NOTIFY spanChanged)
    Q_PROPERTY(double spanEnd READ spanEnd WRITE setSpanEnd NOTIFY spanChanged)
    Q_PROPERTY(double plateWidthCm READ plateWidthCm WRITE setPlateWidthCm NOTIFY geometryChanged)
    Q_PROPERTY(double plateLengthCm READ plateLengthCm WRITE setPlateLengthCm NOTIFY geometryChanged)
    Q_PROPERTY(double plateDistanceCm READ plateDistanceCm WRITE setPlateDistanceCm NOTIFY geometryChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY measuresChanged)
    Q_PROPERTY(QString status READ status NOTIFY measuresChanged)
    Q_PROPERTY(int samples READ samples NOTIFY measuresChanged)
    Q_PROPERTY(int spanFirst READ spanFirst NOTIFY measuresChanged)
    Q_PROPERTY(int spanCount READ spanCount NOTIFY measuresChanged)
    Q_PROPERTY(double spanFromSeconds READ spanFromSeconds NOTIFY measuresChanged)
    Q_PROPERTY(double spanToSeconds READ spanToSeconds NOTIFY measuresChanged)
    Q_PROPERTY(QVariantMap left READ left NOTIFY measuresChanged)
    Q_PROPERTY(QVariantMap right READ right NOTIFY measuresChanged)
    Q_PROPERTY(QVariantMap combined READ combined NOTIFY measuresChanged)
    Q_PROPERTY(QVariantMap load READ load NOTIFY measuresChanged)
    // The panel's texts (analysis/measure_texts.h): rows {key, label, unit, cells: [left, right,
    // both]}, the load line, the span line and the summary over the chart.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY measuresChanged)
    Q_PROPERTY(QString loadText READ loadText NOTIFY measuresChanged)
    Q_PROPERTY(QString spanText READ spanText NOTIFY measuresChanged)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY measuresChanged)
    // What the measures leave out (a plate silent or damaged), with the spans' times; empty when nothing.
    Q_PROPERTY(QString leftOutText READ leftOutText NOTIFY measuresChanged)
    Q_PROPERTY(QString leftOutShort READ leftOutShort NOTIFY measuresChanged)
    // Who stood how and the calibration (analysis/analysed_recording.h RecordingDetailsLine), for
    // the review's header; empty without a recording.
    Q_PROPERTY(QString detailsText READ detailsText NOTIFY measuresChanged)
    Q_PROPERTY(QString exportPath READ exportPath NOTIFY exportChanged)
    Q_PROPERTY(QString exportMessage READ exportMessage NOTIFY exportChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportChanged)
    // The format Export writes: "csv" (the default), "c3d", "mot" or "tsv"; another value is ignored.
    Q_PROPERTY(QString exportFormat READ exportFormat WRITE setExportFormat NOTIFY exportFormatChanged)
    // The formats offered, by name, and each one's label ("CSV", "C3D", ".mot", "TSV").
    Q_PROPERTY(QStringList exportFormats READ exportFormats CONSTANT)
    Q_PROPERTY(QStringList exportFormatLabels READ exportFormatLabels CONSTANT)

public:
    explicit BalanceMeasuresObject(QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    // The review's loaded recording (DataPanel::pressure1) under its video file name.
    void setRecordingData(footstation::RecordingRead recording, const QString& name);
    // The same, sharing the review's samples (no copy).
    void setRecordingData(std::shared_ptr<const footstation::RecordingRead> recording, const QString& name);

    QString recording() const { return recording_; }
    void setRecording(const QString& name);
    double spanStart() const { return spanStart_; }
    void setSpanStart(double percent);
    double spanEnd() const { return spanEnd_; }
    void setSpanEnd(double percent);
    double plateWidthCm() const { return geometry_.plateWidthCm; }
    void setPlateWidthCm(double cm) { SetGeometry(geometry_.plateWidthCm, cm); }
    double plateLengthCm() const { return geometry_.plateLengthCm; }
    void setPlateLengthCm(double cm) { SetGeometry(geometry_.plateLengthCm, cm); }
    double plateDistanceCm() const { return geometry_.plateDistanceCm; }
    void setPlateDistanceCm(double cm) { SetGeometry(geometry_.plateDistanceCm, cm); }

    bool loaded() const { return loaded_; }
    QString status() const { return status_; }
    int samples() const { return static_cast<int>(prepared_.Samples()); }
    int spanFirst() const { return static_cast<int>(current_.span.first); }
    int spanCount() const { return static_cast<int>(current_.span.count); }
    double spanFromSeconds() const { return static_cast<double>(current_.span.first) / current_.rateHz; }
    double spanToSeconds() const { return static_cast<double>(current_.span.first + current_.span.count) / current_.rateHz; }
    QVariantMap left() const { return left_; }
    QVariantMap right() const { return right_; }
    QVariantMap combined() const { return combined_; }
    QVariantMap load() const { return load_; }
    QVariantList rows() const { return rows_; }
    QString loadText() const { return loadText_; }
    QString spanText() const { return spanText_; }
    QString summaryText() const { return summaryText_; }
    QString leftOutText() const { return leftOutText_; }
    QString leftOutShort() const { return leftOutShort_; }
    QString detailsText() const { return detailsText_; }
    QString exportPath() const { return exportPath_; }
    QString exportMessage() const { return exportMessage_; }
    bool exporting() const { return exporting_; }

    // Starts writing the span's samples (the chart's zoom window) as CSV into the data root's
    // "export" folder (a new file, named after the recording without its video's extension;
    // its rows keep the recording's own sample indexes and times) on a worker thread, so the screen keeps running (an hour's
    // recording takes about half a second); exportPath and exportMessage say where it went, or
    // why not. False when nothing was started (no recording, or an export still running).
    Q_INVOKABLE bool exportCsv();
    // The same in `exportFormat`: a C3D or .mot of a recording made without both plates calibrated
    // is refused, and exportMessage says why.
    Q_INVOKABLE bool exportRecording();

    QString exportFormat() const { return QString::fromLatin1(footstation::ExportFormatName(format_).data()); }
    void setExportFormat(const QString& name);
    QStringList exportFormats() const;
    QStringList exportFormatLabels() const;

    // For the stabilogram: the prepared recording and the measures of the span.
    const footstation::RecordingMeasures& prepared() const { return prepared_; }
    const footstation::RecordingRead& data() const { return *data_; }
    const footstation::BalanceMeasures& current() const { return current_; }

signals:
    void recordingChanged();
    void spanChanged();
    void geometryChanged();
    void measuresChanged();
    void exportChanged();
    void exportFormatChanged();

private:
    void SetGeometry(double& field, double cm);
    void Prepare();  // the recording with the geometry
    void Measure();  // the span
    void SetExport(const QString& path, const QString& message);
    bool Export(footstation::ExportFormat format);

    QString recording_;
    // Shared with an export running on a worker thread.
    std::shared_ptr<const footstation::RecordingRead> data_ = std::make_shared<const footstation::RecordingRead>();
    bool loaded_ = false;
    QString status_;
    double spanStart_ = 0.0, spanEnd_ = 100.0;
    footstation::PlateGeometry geometry_;
    footstation::RecordingMeasures prepared_;
    footstation::ExportTrial trial_;  // the recording's trial, calibration and silent spans: the loads in kg, the export's
    footstation::ExportFormat format_ = footstation::ExportFormat::Csv;
    footstation::BalanceMeasures current_;
    QVariantMap left_, right_, combined_, load_;
    QVariantList rows_;
    QString loadText_, spanText_, summaryText_, leftOutText_, leftOutShort_, detailsText_;
    QString exportPath_, exportMessage_;
    bool exporting_ = false;
};

}  // namespace fsqt
