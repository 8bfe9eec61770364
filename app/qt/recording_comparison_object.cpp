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
#include "review/trial_condition.h"
#include "storage/storage_layout.h"

namespace fsqt {

namespace {

const footstation::CopMeasures& FootMeasures(const footstation::BalanceMeasures& m, int foot) {
    return foot == 0 ? m.left : foot == 1 ? m.right : m.combined;
}

const footstation::CopPath& FootPath(const footstation::RecordingMeasures& r, int foot) {
    return foot == 0 ? r.LeftPath() : foot == 1 ? r.RightPath() : r.CombinedPath();
}

QString Cell(const std::optional<double>& v) {
    return v ? QString::fromStdString(footstation::FormatFixed(*v, 3)) : QStringLiteral("–");
}

std::optional<std::string> Condition(const QVariantMap& conditions, const QString& name) {
    const QVariant v = conditions.value(name);
    if (!v.isValid() || v.toString().isEmpty()) return std::nullopt;
    return v.toString().toStdString();
}

}  // namespace

RecordingComparisonObject::RecordingComparisonObject(QObject* parent) : QObject(parent) { Compare(); }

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
            if (!entry.is_regular_file(ec) || file.size() <= ext.size() || !file.ends_with(ext) || file.starts_with("."))
                continue;
            names << QString::fromStdString(file.substr(0, file.size() - ext.size()));
        }
    // Newest first: the names begin with their time.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a > b; });
    // What is read again: the recordings may have changed meanwhile.
    read_.clear();
    errors_.clear();
    all_ = names;
    Offer();
    Load();
}

void RecordingComparisonObject::setChosen(const QStringList& names) {
    if (names == chosen_) return;
    chosen_ = names;
    Offer();
    Load();
}

void RecordingComparisonObject::setTrials(TrialObject* trials) {
    if (trials == trials_) return;
    trials_ = trials;
    Offer();
    emit availableChanged();
    Compare();
}

RecordingComparisonObject::TrialDetails RecordingComparisonObject::Details(const QString& name) const {
    TrialDetails details;
    details.condition = Condition(conditions_, name);
    footstation::Catalogue* catalogue = trials_ ? trials_->catalogue() : nullptr;
    const std::optional<footstation::Trial> trial = catalogue ? catalogue->FindTrial(name.toStdString()) : std::nullopt;
    if (!trial) return details;
    details.subject = QString::fromStdString(trial->subjectId);
    if (!details.condition) {
        const std::string text = footstation::ConditionText(trial->condition);
        if (!text.empty()) details.condition = text;
        details.vision = trial->condition.vision;
    }
    return details;
}

void RecordingComparisonObject::Offer() {
    // The subject of the first chosen recording that has one.
    QString subject;
    for (const QString& name : chosen_)
        if (subject = Details(name).subject; !subject.isEmpty()) break;
    QStringList offered = all_;
    footstation::Catalogue* catalogue = trials_ ? trials_->catalogue() : nullptr;
    if (!subject.isEmpty() && catalogue) {
        QSet<QString> of;
        footstation::TrialFilter filter;
        filter.subjectId = subject.toStdString();
        for (const footstation::Trial& t : catalogue->Trials(filter)) of.insert(QString::fromStdString(t.recording));
        offered.removeIf([&](const QString& n) { return !of.contains(n) && !chosen_.contains(n); });
    }
    if (offered == available_ && subject == subject_) return;
    available_ = offered;
    subject_ = subject;
    emit availableChanged();
}

void RecordingComparisonObject::toggle(const QString& name) {
    QStringList names = chosen_;
    if (!names.removeOne(name)) names << name;
    setChosen(names);
}

void RecordingComparisonObject::setConditions(const QVariantMap& conditions) {
    if (conditions == conditions_) return;
    conditions_ = conditions;
    Compare();
}

void RecordingComparisonObject::setFoot(int foot) {
    foot = std::clamp(foot, 0, 2);
    if (foot == foot_) return;
    foot_ = foot;
    Compare();
}

void RecordingComparisonObject::Load() {
    for (const QString& name : chosen_) {
        if (read_.contains(name) || pending_.contains(name)) continue;
        pending_.insert(name);
        // The bare file name only: a name never leads out of the data folder.
        const std::string base = footstation::PathToUtf8(footstation::PathFromUtf8(name.toStdString()).filename());
        // The task's result: the recording read, or why not.
        using Read = std::pair<Compared, std::string>;
        auto* watcher = new QFutureWatcher<Read>(this);
        connect(watcher, &QFutureWatcher<Read>::finished, this, [this, watcher, name, base] {
            const Read r = watcher->result();
            watcher->deleteLater();
            pending_.remove(name);
            if (r.second.empty()) {
                read_.insert(name, r.first);
            } else {
                errors_.insert(name, QString::fromStdString(r.second));
                footstation::Log::Error("comparison: " + base + ": " + r.second);
            }
            Gather();
        });
        watcher->setFuture(QtConcurrent::run([name, file = footstation::StorageLayout::DataFilePath(base), geometry = geometry_]() -> Read {
            if (file.empty()) return {{}, "there is no data root"};
            try {
                auto prepared = std::make_shared<const footstation::RecordingMeasures>(footstation::RecordingSamples(footstation::ReadDataFile(file)), geometry);
                return {Compared{name, prepared, prepared->MeasureAll()}, {}};
            } catch (const footstation::DataFileError& e) {
                return {{}, e.what()};
            }
        }));
    }
    Gather();
}

void RecordingComparisonObject::Gather() {
    compared_.clear();
    QStringList failed;
    for (const QString& name : chosen_) {
        if (const auto it = read_.constFind(name); it != read_.constEnd()) compared_.push_back(*it);
        if (const auto it = errors_.constFind(name); it != errors_.constEnd()) failed << QStringLiteral("%1: %2").arg(name, *it);
    }
    status_ = failed.join(QLatin1Char('\n'));
    Compare();
}

void RecordingComparisonObject::Compare() {
    rows_.clear();
    ratioHeading_ = QStringLiteral("Ratio to the first");
    // Closed over open for an eyes-open and an eyes-closed trial, in whichever order they were chosen.
    std::size_t base = 0;
    if (compared_.size() == 2) {
        const TrialDetails da = Details(compared_[0].name), db = Details(compared_[1].name);
        const std::optional<bool> a = footstation::EyesClosed(da.vision, da.condition), b = footstation::EyesClosed(db.vision, db.condition);
        if (a && b && *a != *b) {
            ratioHeading_ = QStringLiteral("Romberg quotient (closed / open)");
            base = *a ? 1 : 0;
        }
    }
    std::vector<std::vector<footstation::NamedMeasure>> measures, ratios;
    for (std::size_t k = 0; k < compared_.size(); ++k) {
        const footstation::CopMeasures& m = FootMeasures(compared_[k].measures, foot_);
        measures.push_back(footstation::NamedMeasures(m));
        ratios.push_back(k == base ? std::vector<footstation::NamedMeasure>{}
                                   : footstation::MeasureRatios(FootMeasures(compared_[base].measures, foot_), m));
    }
    const std::vector<footstation::NamedMeasure> names = footstation::NamedMeasures(footstation::CopMeasures{});
    for (std::size_t r = 0; r < names.size(); ++r) {
        QVariantList values, quotients;
        for (std::size_t k = 0; k < compared_.size(); ++k) {
            values << Cell(measures[k][r].value);
            quotients << (ratios[k].empty() ? QString() : Cell(ratios[k][r].value));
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

ComparisonPlotItem::ComparisonPlotItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void ComparisonPlotItem::setComparison(RecordingComparisonObject* c) {
    if (c == comparison_) return;
    disconnect(connection_);
    comparison_ = c;
    if (c) connection_ = connect(c, &RecordingComparisonObject::comparisonChanged, this, [this] { update(); });
    emit comparisonChanged();
    update();
}

void ComparisonPlotItem::paint(QPainter* painter) {
    drawnPaths_ = 0;
    if (!comparison_ || width() <= 0 || height() <= 0) {
        emit drawn();
        return;
    }
    const int foot = comparison_->foot();
    // The left foot's x counts outwards: drawn mirrored, so that right is the person's right.
    const double mirror = foot == 0 ? -1.0 : 1.0;
    struct Drawn {
        std::vector<QPointF> path, ellipse;
    };
    std::vector<Drawn> shapes;
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    auto extend = [&](const QPointF& p) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    };
    for (const RecordingComparisonObject::Compared& c : comparison_->compared()) {
        Drawn shape;
        const footstation::CopPath& path = FootPath(*c.prepared, foot);
        const std::size_t step = std::max<std::size_t>(1, path.size() / 20'000);
        for (std::size_t i = 0; i < path.size(); i += step)
            if (path[i]) shape.path.emplace_back(mirror * path[i]->x, path[i]->y);
        const footstation::CopMeasures& m = FootMeasures(c.measures, foot);
        if (m.ellipseMajorSemiAxisCm && m.ellipseMinorSemiAxisCm && m.meanXCm && m.meanYCm) {
            const double angle = m.ellipseAngleDeg.value_or(0.0) * std::numbers::pi / 180.0;
            for (int k = 0; k <= 96; ++k) {
                const double t = 2.0 * std::numbers::pi * k / 96.0;
                const double u = *m.ellipseMajorSemiAxisCm * std::cos(t), v = *m.ellipseMinorSemiAxisCm * std::sin(t);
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
    const double scale = std::min(width(), height()) / (2 * half);
    auto toItem = [&](const QPointF& p) {
        return QPointF(width() / 2 + (p.x() - cx) * scale, height() / 2 - (p.y() - cy) * scale);
    };
    painter->setPen(QPen(axisColor_, 1));
    painter->drawLine(QPointF(0, height() / 2), QPointF(width(), height() / 2));
    painter->drawLine(QPointF(width() / 2, 0), QPointF(width() / 2, height()));
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        const QColor colour = k < static_cast<std::size_t>(colors_.size()) ? colors_[static_cast<int>(k)].value<QColor>() : QColor(Qt::white);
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
        if (!shapes[k].path.empty()) ++drawnPaths_;
    }
    emit drawn();
}

}  // namespace fsqt
