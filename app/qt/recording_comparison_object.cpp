/*
 * Turns a pick of recordings into the tables, colours and report of a comparison, and paints their
 * paths over each other. refresh() lists the data folder and looks up the trials; a change of the
 * pick goes through Offer() to Load(), which reads what is missing on workers, then Gather()
 * builds the comparison from what has been read and Compare() formats it for the current foot.
 * Each read that finishes runs Gather() again, so results fill in one by one. The caches read_,
 * errors_ and pending_ are keyed by name and touched on the object's own thread; workers get
 * copies and hand back a ReadRecording.
 */
#include "qt/recording_comparison_object.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <QPainterPath>
#include <QtQml/qqmlengine.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "core/log.h"
#include "core/number_format.h"
#include "platform/folders.h"
#include "qt/station.h"
#include "recordings/recording_row.h"
#if FOOTSTATION_HAVE_REPORT
#include "report/trial_report.h"
#endif
#include "review/recording_csv.h"
#include "storage/storage_layout.h"

namespace fsqt {

namespace {

// Clamping before the cast keeps the result within the three feet, so Compare() can use it as an
// index: -1 gives 0 and 7 gives 2.
footstation::Foot FootOf(int foot) { return static_cast<footstation::Foot>(std::clamp(foot, 0, 2)); }

QString Cell(const std::optional<double>& v) {
    return v ? QString::fromStdString(footstation::FormatFixed(*v, 3)) : QStringLiteral("–");
}

// A missing name and an empty text both give nullopt, so emptying a condition in the map brings
// the trial's own back.
std::optional<std::string> Condition(const QVariantMap& conditions, const QString& name) {
    const QVariant v = conditions.value(name);
    if (!v.isValid() || v.toString().isEmpty()) return std::nullopt;
    return v.toString().toStdString();
}

// What a worker reads of a recording: its samples and the recording prepared for measuring.
struct ReadRecording {
    std::shared_ptr<const footstation::RecordingRead> data;
    std::shared_ptr<const footstation::RecordingMeasures> prepared;
    // Empty on success. The handler in Load() decides by this text alone, and both pointers are
    // null when it is set.
    std::string error;
};

}  // namespace

RecordingComparisonObject::RecordingComparisonObject(QObject* parent) : QObject(parent) {
    connect(&report_, &ReportWriting::changed, this, &RecordingComparisonObject::reportChanged);
    // Run once on the empty comparison, so that `rows` already names the measures and their units
    // before a recording is picked.
    Compare();
}

// QML calls this before it assigns the properties, so the plate geometry is in place when a
// `chosen` binding starts Load(), which copies it for its workers. Without a station the default
// geometry stays.
void RecordingComparisonObject::classBegin() {
    if (Station* s = Station::Of(qmlEngine(this))) {
        const InstallationSettings& i = s->installation().settings();
        geometry_ = {i.plateWidthCm, i.plateLengthCm, i.plateDistanceCm};
    }
}

void RecordingComparisonObject::refresh() {
    QStringList names;
    std::error_code ec;
    const std::filesystem::path folder = footstation::StorageLayout::DataFolder();
    if (!folder.empty())
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string file = footstation::PathToUtf8(entry.path().filename());
            const std::string_view ext = footstation::StorageLayout::kDataFileExtension;
            // The size test drops a file whose name is nothing but the extension, which would
            // otherwise give an empty recording name.
            if (!entry.is_regular_file(ec) || file.size() <= ext.size() || !file.ends_with(ext) || file.starts_with("."))
                continue;
            names << QString::fromStdString(file.substr(0, file.size() - ext.size()));
        }
    // Newest first: the names begin with their time.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a > b; });
    trialOf_.clear();
    if (footstation::Catalogue* catalogue = trials_ ? trials_->catalogue() : nullptr)
        for (const footstation::Trial& t : catalogue->Trials()) trialOf_.insert(QString::fromStdString(t.recording), t);
    // What is read again: the recordings may have changed meanwhile.
    read_.clear();
    errors_.clear();
    all_ = names;
    available_ = names;
    List();
    Offer();
    // List() signals only when the entries differ; this signal also covers `available`, which has
    // just been replaced.
    emit availableChanged();
    Load();
}

// Emits nothing itself: Load() ends in Gather() and Compare(), which sends comparisonChanged, the
// signal `chosen` notifies with.
void RecordingComparisonObject::setChosen(const QStringList& names) {
    if (names == chosen_) return;
    chosen_ = names;
    Offer();
    Load();
}

void RecordingComparisonObject::setTrials(TrialObject* trials) {
    if (trials == trials_) return;
    trials_ = trials;
    List();
    Offer();
    emit availableChanged();
    Compare();
}

QString RecordingComparisonObject::SubjectOf(const QString& name) const {
    const auto it = trialOf_.constFind(name);
    return it == trialOf_.constEnd() ? QString() : QString::fromStdString(it->subjectId);
}

// The length comes from the trial (a data file is read only when its recording is picked: the
// data folder may hold hours of recordings).
void RecordingComparisonObject::List() {
    QVariantList entries;
    for (const QString& name : all_) {
        const auto trial = trialOf_.constFind(name);
        QString who, condition, length;
        if (trial != trialOf_.constEnd()) {
            who = QString::fromStdString(trial->subjectId);
            condition = QString::fromStdString(footstation::ConditionText(trial->condition));
            // DurationText() takes a number of samples, so the seconds are multiplied by the
            // recording rate. Rounding keeps a product such as 2999.9999 from losing a sample.
            if (trial->durationS)
                length = QString::fromStdString(footstation::DurationText(static_cast<std::size_t>(std::llround(*trial->durationS * footstation::kRecordingRateHz))));
        }
        // The scene's condition wins over the trial's here as it does in Gather(), so the list and
        // the comparison show the same text.
        if (const std::optional<std::string> c = Condition(conditions_, name)) condition = QString::fromStdString(*c);
        entries << QVariantMap{{QStringLiteral("name"), name},
                               {QStringLiteral("subject"), who},
                               {QStringLiteral("condition"), condition},
                               {QStringLiteral("date"), QString::fromStdString(footstation::DateFromRecordingName(name.toStdString()))},
                               {QStringLiteral("length"), length}};
    }
    // Equal entries send no signal, so views bound to the list are not rebuilt when nothing in it
    // changed.
    if (entries == entries_) return;
    entries_ = entries;
    emit availableChanged();
}

// Works out the names toggle() turns down. While no chosen recording has a known subject, nothing
// is held back. Once one has, a recording without a subject is held back too, since its empty
// subject differs: with A of S1 chosen, B of S2 and C without a trial are both named. Chosen
// recordings are left out, whatever their subject.
void RecordingComparisonObject::Offer() {
    // The subject of the first chosen recording that has one.
    QString subject;
    for (const QString& name : chosen_)
        if (subject = SubjectOf(name); !subject.isEmpty()) break;
    QStringList notOffered;
    if (!subject.isEmpty())
        for (const QString& name : all_)
            if (!chosen_.contains(name) && SubjectOf(name) != subject) notOffered << name;
    // The subject is compared as well, because it can change while the list stays empty, as in a
    // folder with a single subject.
    if (notOffered == notOffered_ && subject == subject_) return;
    notOffered_ = notOffered;
    subject_ = subject;
    emit offerChanged();
}

// Removal is tried first, so a chosen recording can be taken out whatever notOffered_ says. A new
// name goes to the end, which keeps the order of picking that Gather() follows.
void RecordingComparisonObject::toggle(const QString& name) {
    QStringList names = chosen_;
    if (!names.removeOne(name)) {
        // Another subject's recording is not offered once a subject's is chosen.
        if (notOffered_.contains(name)) return;
        names << name;
    }
    setChosen(names);
}

// Conditions play no part in the measuring, so nothing is read again: the entries and the grouping
// are redone from the cache.
void RecordingComparisonObject::setConditions(const QVariantMap& conditions) {
    if (conditions == conditions_) return;
    conditions_ = conditions;
    List();
    Gather();
}

void RecordingComparisonObject::setFoot(int foot) {
    // Clamped before the comparison, so 5 while both feet are shown counts as no change. The
    // statistics of each foot are already in comparison_, so only the rows need formatting again.
    foot = std::clamp(foot, 0, 2);
    if (foot == foot_) return;
    foot_ = foot;
    Compare();
}

// Starts a worker for each chosen name neither read nor being read. Picking a recording, dropping
// it and picking it again while it loads therefore starts one worker, not two.
void RecordingComparisonObject::Load() {
    for (const QString& name : chosen_) {
        if (read_.contains(name) || pending_.contains(name)) continue;
        pending_.insert(name);
        // The bare file name only: a name never leads out of the data folder.
        const std::string base = footstation::PathToUtf8(footstation::PathFromUtf8(name.toStdString()).filename());
        const std::filesystem::path file = footstation::StorageLayout::DataFilePath(base);
        auto* watcher = new QFutureWatcher<ReadRecording>(this);
        // With `this` as context the handler runs on this object's thread, so it can change the
        // caches without a lock, and it is not called once the object is gone.
        connect(watcher, &QFutureWatcher<ReadRecording>::finished, this, [this, watcher, name, base, file] {
            const ReadRecording r = watcher->result();
            // Deleted later, not at once, because the watcher is still sending the signal that led
            // here.
            watcher->deleteLater();
            // Removed before Gather(), so that `loading` is already right when comparisonChanged
            // goes out.
            pending_.remove(name);
            if (r.error.empty()) {
                // The trial from the catalogue, here on the screen's thread.
                footstation::AnalysedRecording a = footstation::AnalyseRecording(
                    base, r.prepared, std::nullopt, trials_ ? trials_->catalogue() : nullptr, file);
                a.geometry = geometry_;
                read_.insert(name, std::move(a));
            } else {
                errors_.insert(name, QString::fromStdString(r.error));
                footstation::Log::Error("comparison: " + base + ": " + r.error);
            }
            // The recording may have been dropped from the pick meanwhile. Gather() goes by
            // chosen_, so the result then just stays in the cache.
            Gather();
        });
        // Set after connect(), so that a quick finish is not missed. The worker captures copies
        // and not `this`, so it may outlive the object.
        watcher->setFuture(QtConcurrent::run([file, geometry = geometry_]() -> ReadRecording {
            if (file.empty()) return {{}, {}, "there is no data root"};
            try {
                auto data = std::make_shared<const footstation::RecordingRead>(footstation::ReadDataFile(file));
                auto prepared = std::make_shared<const footstation::RecordingMeasures>(
                    footstation::RecordingSamples(*data), geometry, footstation::kRecordingRateHz, footstation::LoadSilentSpansBeside(file));
                return {data, prepared, {}};
            } catch (const footstation::DataFileError& e) {
                return {{}, {}, e.what()};
            }
        }));
    }
    // Run without waiting for the workers: recordings in the cache appear at once, dropped ones
    // disappear, and `loading` is announced.
    Gather();
}

// Builds the comparison afresh in the order of chosen_. A recording still being read is simply
// absent until its handler calls this again.
void RecordingComparisonObject::Gather() {
    std::vector<footstation::AnalysedRecording> recordings;
    QStringList failed;
    for (const QString& name : chosen_) {
        if (const auto it = read_.constFind(name); it != read_.constEnd()) {
            // A copy, so the cached recording keeps its trial's condition and vision, which return
            // when the scene's condition is taken away.
            footstation::AnalysedRecording r = *it;
            // A condition the scene gives replaces the trial's.
            if (const std::optional<std::string> c = Condition(conditions_, name)) {
                r.condition = c;
                // The vision came with the trial's condition, so it is dropped together with it.
                r.vision.clear();
            }
            recordings.push_back(std::move(r));
        }
        if (const auto it = errors_.constFind(name); it != errors_.constEnd()) failed << QStringLiteral("%1: %2").arg(name, *it);
    }
    status_ = failed.join(QLatin1Char('\n'));
    comparison_ = footstation::CompareRecordings(std::move(recordings));
    Compare();
}

// Colours repeat when there are more groups than colours: with the six defaults, group 7 takes the
// colour at index 1. An empty list gives white and avoids a remainder by zero.
QColor RecordingComparisonObject::GroupColor(std::size_t group) const {
    return colors_.isEmpty() ? QColor(Qt::white) : QColor(colors_[static_cast<int>(group % static_cast<std::size_t>(colors_.size()))]);
}

// Formats comparison_ for QML without measuring anything. Gather(), setFoot() and setTrials() end
// here, and the signal at the end announces their changes too.
void RecordingComparisonObject::Compare() {
    const footstation::Comparison& c = comparison_;
    const auto foot = static_cast<std::size_t>(FootOf(foot_));
    ratioHeading_ = QString::fromStdString(c.Heading());
    groups_.clear();
    for (std::size_t g = 0; g < c.groups.size(); ++g)
        groups_ << QVariantMap{{QStringLiteral("label"), QString::fromStdString(c.groups[g].label)},
                               {QStringLiteral("shortLabel"), QString::fromStdString(c.ShortLabel(g))},
                               {QStringLiteral("count"), static_cast<int>(c.groups[g].members.size())},
                               {QStringLiteral("color"), GroupColor(g).name()},
                               {QStringLiteral("base"), g == c.base}};
    chosenGroups_.clear();
    for (const QString& name : chosen_) {
        // Matched by name, since comparison_ holds only the recordings read so far and its indexes
        // need not line up with chosen_. With A, B and C chosen and B still loading, index 1
        // belongs to C, and B gets -1.
        int group = -1;
        for (std::size_t k = 0; k < c.recordings.size(); ++k)
            if (QString::fromStdString(c.recordings[k].name) == name) group = static_cast<int>(c.groupOf[k]);
        chosenGroups_ << group;
    }
    rows_.clear();
    // An empty set of measures is enough to get the names, labels and units. Their order must be
    // that of the statistics and quotients, which are read below with the same index r.
    const std::vector<footstation::NamedMeasure> names = footstation::ComparedMeasures(footstation::CopMeasures{});
    for (std::size_t r = 0; r < names.size(); ++r) {
        QVariantList values, quotients;
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            values << QString::fromStdString(footstation::MeanSdText(c.groups[g].stats[foot][r]));
            // A group without quotients gets a blank cell, while a single quotient that is absent
            // gets the dash from Cell().
            quotients << (c.quotients[g][foot].empty() ? QString() : Cell(c.quotients[g][foot][r].value));
        }
        rows_ << QVariantMap{{QStringLiteral("key"), QString::fromLatin1(names[r].name)},
                             {QStringLiteral("label"), QString::fromUtf8(names[r].label)},
                             {QStringLiteral("unit"), QString::fromUtf8(names[r].unit)},
                             {QStringLiteral("frequency"), footstation::IsFrequencyMeasure(names[r])},
                             {QStringLiteral("values"), values},
                             {QStringLiteral("ratios"), quotients}};
    }
    emit comparisonChanged();
}

bool RecordingComparisonObject::writeReport() {
    if (report_.writing()) return false;
#if !FOOTSTATION_HAVE_REPORT
    report_.Refuse(QStringLiteral("No report: this build of the station has no trial report"));
    return false;
#else
    // Counts the recordings read, not those picked: two picked with one still loading are refused.
    // The check also makes front() below valid.
    if (comparison_.recordings.size() < 2) {
        report_.Refuse(QStringLiteral("No report: choose two or more recordings"));
        return false;
    }
    // The first recording's page, then the comparison's; named after the first recording.
    const std::string base = comparison_.recordings.front().name + "-comparison";
    // The worker holds its own copy of the comparison, so the pick may change while the PDF is
    // written.
    return report_.Start(
        [c = comparison_, folder = footstation::ExportFolder(), base]() -> ReportWriting::Written {
            const footstation::TrialReportExport e = footstation::ExportTrialReport(c.recordings.front(), &c, folder, base);
            return {e.error, footstation::PathToUtf8(e.pdf)};
        },
        base);
#endif
}

ComparisonPlotItem::ComparisonPlotItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void ComparisonPlotItem::setComparison(RecordingComparisonObject* c) {
    if (c == comparison_) return;
    // The old object's connection is cut first, so a comparison no longer shown causes no
    // repaints. Disconnecting the initial empty connection does nothing.
    disconnect(connection_);
    comparison_ = c;
    if (c) connection_ = connect(c, &RecordingComparisonObject::comparisonChanged, this, [this] { update(); });
    emit comparisonChanged();
    update();
}

// Works in two passes: the first collects the points of all recordings and their common bounds,
// the second maps them to the item with one scale, so that sizes can be compared. `drawn` is sent
// on each way out, so drawnPaths is announced when it is 0 as well.
void ComparisonPlotItem::paint(QPainter* painter) {
    drawnPaths_ = 0;
    if (!comparison_ || width() <= 0 || height() <= 0) {
        emit drawn();
        return;
    }
    const footstation::Foot foot = FootOf(comparison_->foot());
    // The left foot's x counts outwards: drawn mirrored, so that right is the person's right.
    const double mirror = foot == footstation::Foot::Left ? -1.0 : 1.0;
    struct Drawn {
        std::vector<QPointF> path, ellipse;
    };
    std::vector<Drawn> shapes;
    // The first point replaces all four bounds. Without a point the minimum stays above the
    // maximum, which the test after the loop recognises.
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    auto extend = [&](const QPointF& p) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    };
    for (const footstation::AnalysedRecording& c : comparison_->compared()) {
        Drawn shape;
        const footstation::CopPath& path = footstation::FootPath(*c.prepared, foot);
        // Thins long paths: 90,000 samples give a step of 4 and 22,500 points, while anything
        // below 40,000 is kept whole.
        const std::size_t step = std::max<std::size_t>(1, path.size() / 20'000);
        // Absent samples are skipped, so the line runs straight across a gap.
        for (std::size_t i = 0; i < path.size(); i += step)
            if (path[i]) shape.path.emplace_back(mirror * path[i]->x, path[i]->y);
        const footstation::CopMeasures& m = footstation::FootMeasures(c.measures, foot);
        if (m.ellipseMajorSemiAxisCm && m.ellipseMinorSemiAxisCm && m.meanXCm && m.meanYCm) {
            const double angle = m.ellipseAngleDeg.value_or(0.0) * std::numbers::pi / 180.0;
            // 97 points for 96 segments: the last falls on the first again and closes the ring.
            for (int k = 0; k <= 96; ++k) {
                const double t = 2.0 * std::numbers::pi * k / 96.0;
                const double u = *m.ellipseMajorSemiAxisCm * std::cos(t), v = *m.ellipseMinorSemiAxisCm * std::sin(t);
                // Rotated, moved to the mean, then mirrored as a whole, so the ellipse tilts with
                // the mirrored path. With semi-axes 2 and 1, an angle of 90 degrees and a mean of
                // 0, the point at t = 0 lands at x = 0, y = 2.
                shape.ellipse.emplace_back(mirror * (*m.meanXCm + u * std::cos(angle) - v * std::sin(angle)),
                                       *m.meanYCm + u * std::sin(angle) + v * std::cos(angle));
            }
        }
        for (const QPointF& p : shape.path) extend(p);
        for (const QPointF& p : shape.ellipse) extend(p);
        shapes.push_back(std::move(shape));
    }
    if (!(minX <= maxX)) {
        emit drawn();
        return;
    }
    // One scale for all, fitted with a margin; forwards is up.
    const double half = std::max({(maxX - minX) / 2, (maxY - minY) / 2, 0.05}) * 1.1;
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    // Points spanning 4 across and 2 up give half = 2.2, so an item 440 wide and high draws 100
    // pixels per unit. The floor of 0.05 in `half` keeps the division finite when all points
    // coincide.
    const double scale = std::min(width(), height()) / (2 * half);
    auto toItem = [&](const QPointF& p) {
        return QPointF(width() / 2 + (p.x() - cx) * scale, height() / 2 - (p.y() - cy) * scale);
    };
    painter->setPen(QPen(axisColor_, 1));
    // The two lines cross at the middle of the drawn points' bounds, not at the origin of the
    // coordinates.
    painter->drawLine(QPointF(0, height() / 2), QPointF(width(), height() / 2));
    painter->drawLine(QPointF(width() / 2, 0), QPointF(width() / 2, height()));
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        const footstation::Comparison& compared = comparison_->comparison();
        // `shapes` has an entry for each compared recording, even one without points, so k is also
        // the index into groupOf.
        const QColor colour = comparison_->GroupColor(k < compared.groupOf.size() ? compared.groupOf[k] : k);
        QColor faint = colour;
        faint.setAlphaF(0.55f);
        QPainterPath line;
        for (std::size_t i = 0; i < shapes[k].path.size(); ++i)
            i == 0 ? line.moveTo(toItem(shapes[k].path[i])) : line.lineTo(toItem(shapes[k].path[i]));
        painter->setPen(QPen(faint, 1));
        painter->drawPath(line);
        QPainterPath ring;
        for (std::size_t i = 0; i < shapes[k].ellipse.size(); ++i)
            i == 0 ? ring.moveTo(toItem(shapes[k].ellipse[i])) : ring.lineTo(toItem(shapes[k].ellipse[i]));
        painter->setPen(QPen(colour, 3));
        painter->drawPath(ring);
        // Counts recordings with a path; an ellipse alone does not count.
        if (!shapes[k].path.empty()) ++drawnPaths_;
    }
    emit drawn();
}

}  // namespace fsqt
