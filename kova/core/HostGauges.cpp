/*
 * This file places and paints the other hosts' part of the bar. Create makes a HostWatch only when
 * the hosts file exists and names a host, and the watch's signals then drive Layout and Draw.
 * Layout records the span and lays out each group's title box and then its gauge boxes, in twips,
 * reusing widgets from earlier layouts and deleting the rest. Draw lays the part out again when
 * the groups or their gauges change, and otherwise repaints each gauge from HostFaces. Draw does
 * nothing until Layout has run once. reported_ keeps network and temperature gauges in place once
 * they have been seen.
 */
#include "kova/core/HostGauges.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

#include "common/Colours.h"
#include "common/JapaneseFont.h"
#include "common/mFileOperation.h"
#include "common/mSkinFile.h"
#include "kova/core/HostGaugeFace.h"
#include "kova/meters/mMeter.h"

#ifdef KOVA_TEST_SEAMS
#include <QSaveFile>
#endif

namespace {

// A host's index and its instance, as "3/a"; ReportKey adds the gauge's enum number.
QString GroupKey(const HostGroup& group) { return QString::number(group.Host) + QLatin1Char('/') + group.Instance; }

QString ReportKey(const HostGroup& group, HostGauge gauge) {
    return GroupKey(group) + QLatin1Char('/') + QString::number(int(gauge));
}

// A server's words are shown as they are written, never as markup.
QString AsPlainText(const QString& tip) {
    // Plain text passes as it is. Text that Qt would take for markup is escaped and wrapped in a
    // pre-whitespace paragraph, so tags show as written and line breaks are kept.
    if (!Qt::mightBeRichText(tip)) return tip;
    return QStringLiteral("<p style='white-space:pre'>") + tip.toHtmlEscaped() + QStringLiteral("</p>");
}

// A group's title takes a line of the gauges' text and a little air.
constexpr int kTitlePad = 2;  // pixels each side

}  // namespace

// paintEvent fills the whole rect, so Qt need not clear the background first.
HostTitleBox::HostTitleBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void HostTitleBox::SetText(const QString& text) {
    // The same text again causes no repaint.
    if (text == text_) return;
    text_ = text;
    update();
}

QFont HostTitleBox::Font() {
    // A gauge font size of zero or less falls back to 9.
    QFont font = JapaneseUiFont(LayoutMetrics.GaugeFontSize > 0 ? LayoutMetrics.GaugeFontSize : 9);
    font.setBold(true);
    return font;
}

void HostTitleBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(SkinSettings.TitleBackColor));
    painter.setFont(Font());
    painter.setPen(ToQColor(SkinSettings.TitleForeColor));
    const QRect inside = rect().adjusted(kTitlePad, 0, -kTitlePad, 0);
    // A name longer than the box ends in "…"; the tooltip has all of it.
    painter.drawText(inside, Qt::AlignCenter, painter.fontMetrics().elidedText(text_, Qt::ElideRight, inside.width()));
}

std::unique_ptr<HostGauges> HostGauges::Create(const QString& hostsFile, QWidget* bar, BoxMaker makeBox) {
    // Most bars watch no other host: a missing file costs one look, no read.
    if (!FileExists(hostsFile)) return nullptr;
    auto watch = std::make_unique<HostWatch>(hostsFile);
    // A file with no host gives nullptr too, and the watch is dropped with it.
    if (watch->Empty()) return nullptr;
    return std::unique_ptr<HostGauges>(new HostGauges(std::move(watch), bar, std::move(makeBox)));
}

HostGauges::HostGauges(std::unique_ptr<HostWatch> watch, QWidget* bar, BoxMaker makeBox)
    : watch_(std::move(watch)), bar_(bar), makeBox_(std::move(makeBox)) {
    connect(watch_.get(), &HostWatch::groupsChanged, this, [this] {
        // Layout needs a span; before the first Layout only Draw runs, and it returns at once.
        if (span_) Layout(*span_);
        Draw();
    });
    connect(watch_.get(), &HostWatch::figuresChanged, this, &HostGauges::Draw);
}

HostGauges::~HostGauges() {
    // No request may report into boxes that are going.
    watch_->Stop();
    // Deleted here so that the boxes leave the bar together with this object.
    for (GaugeBox* box : gauges_) delete box;
    for (HostTitleBox* title : titles_) delete title;
}

void HostGauges::Start() { watch_->Start(); }

const HostEntry& HostGauges::EntryOf(const HostGroup& group) const {
    static const HostEntry kNone;
    const auto& pollers = watch_->Pollers();
    // A host index outside the pollers gets a default-built entry, so its gauges are never warned.
    return size_t(group.Host) < pollers.size() ? pollers[size_t(group.Host)]->Entry() : kNone;
}

std::vector<HostGauge> HostGauges::GaugesOf(const HostGroup& group) const {
    std::vector<HostGauge> gauges;
    for (int g = 0; g < kHostGaugeCount; ++g) {
        const auto gauge = HostGauge(g);
        if (!group.Shown[size_t(g)]) continue;
        const bool sometimes = gauge == HostGauge::Network || gauge == HostGauge::Temperature;
        // Once reported, a gauge keeps its place while the bar stands, grey
        // when its machine goes away: gauges that come and go would move
        // every group after them.
        if (sometimes && !reported_.contains(ReportKey(group, gauge))) continue;
        gauges.push_back(gauge);
    }
    return gauges;
}

// Only groups that are up count, and only gauges Hosts.ini shows. Draw takes a true result to mean
// a new box is needed and lays the part out again.
bool HostGauges::NoteReported(const std::vector<HostGroup>& groups) {
    bool added = false;
    for (const HostGroup& group : groups) {
        if (!group.State.Up()) continue;
        for (HostGauge gauge : {HostGauge::Network, HostGauge::Temperature}) {
            if (!group.Shown[size_t(gauge)] || !HostFaces::Reported(group.Figures, gauge)) continue;
            const QString key = ReportKey(group, gauge);
            if (reported_.contains(key)) continue;
            reported_.insert(key);
            added = true;
        }
    }
    return added;
}

std::vector<std::pair<QString, std::vector<HostGauge>>> HostGauges::Shape(const std::vector<HostGroup>& groups) const {
    std::vector<std::pair<QString, std::vector<HostGauge>>> shape;
    shape.reserve(groups.size());
    // The title is in the key because the title box's length depends on it, so a renamed group is
    // laid out again.
    for (const HostGroup& group : groups) shape.emplace_back(GroupKey(group) + group.Title, GaugesOf(group));
    return shape;
}

int32_t HostGauges::TitleLength(const QString& title) const {
    const QFontMetrics metrics(HostTitleBox::Font());
    const int32_t tpp = span_->TwipsPerPixel;
    // Down a vertical bar, a title takes a text line plus padding: with a line height of 15 px and
    // 15 twips per pixel, (15 + 4) × 15 = 285 twips.
    const int32_t line = (metrics.height() + 2 * kTitlePad) * tpp;
    if (!span_->Horizontal) return line;
    // Across a horizontal bar the name is written along it, as wide as it
    // needs, up to two gauges.
    const int32_t wanted = (metrics.horizontalAdvance(title) + 2 * kTitlePad + 1) * tpp;
    // For example, an advance of 100 px gives 1575 twips; with a GaugeWidth of 600 this is cut to
    // 1200, and paintEvent elides the name.
    return std::clamp(wanted, line, 2 * LayoutMetrics.GaugeWidth);
}

void HostGauges::Layout(const Span& span) {
    // Kept so that Draw and groupsChanged can lay the part out again.
    span_ = span;
    ++layouts_;
    groups_ = watch_->Groups();
    // This runs before GaugesOf so that a gauge first reported now gets its box in this layout.
    NoteReported(groups_);
    boxes_.clear();
    // Zero or less falls back to 15, so the divisions below never divide by zero.
    const int32_t tpp = span.TwipsPerPixel > 0 ? span.TwipsPerPixel : 15;
    const int32_t step = span.Horizontal ? LayoutMetrics.GaugeWidth : LayoutMetrics.GaugeHeight;
    int32_t along = span.Start;
    size_t usedGauges = 0, usedTitles = 0;
    const auto place = [&](QWidget* w, int32_t length) {
        // Boxes sit 50 twips in from the bar's edge. In a horizontal bar with along 3000 and
        // length 600, the widget goes to x 200, y 3, width 40.
        const QRect twips = span.Horizontal ? QRect(along, 50, length, LayoutMetrics.GaugeHeight)
                                            : QRect(50, along, LayoutMetrics.GaugeWidth, length);
        w->setGeometry(twips.x() / tpp, twips.y() / tpp, twips.width() / tpp, twips.height() / tpp);
        along += length;
        return twips;
    };
    // A box is made while its start lies on the bar, as the local gauges' are.
    const auto onBar = [&] { return along / tpp < span.Room; };
    for (size_t g = 0; g < groups_.size() && onBar(); ++g) {
        const HostGroup& group = groups_[g];
        const QString title = HostFaces::ShownTitle(group);
        // A widget is reused when one is left from before; otherwise a new one is made and named
        // by its place, counting from 1.
        if (usedTitles == titles_.size()) {
            auto* box = new HostTitleBox(bar_);
            box->setObjectName(QStringLiteral("lblHost%1").arg(titles_.size() + 1));
            box->show();
            titles_.push_back(box);
        }
        HostTitleBox* titleBox = titles_[usedTitles++];
        titleBox->SetText(title);
        boxes_.push_back(Box{g, std::nullopt, titleBox, place(titleBox, TitleLength(title))});
        for (HostGauge gauge : GaugesOf(group)) {
            // The bar may end inside a group, and then that group keeps its title box but loses
            // its later gauges.
            if (!onBar()) break;
            if (usedGauges == gauges_.size()) {
                GaugeBox* box = makeBox_();
                box->setObjectName(QStringLiteral("picHost%1").arg(gauges_.size() + 1));
                gauges_.push_back(box);
            }
            GaugeBox* box = gauges_[usedGauges++];
            boxes_.push_back(Box{g, gauge, box, place(box, step)});
        }
    }
    // Fewer boxes than before: the rest go.
    while (gauges_.size() > usedGauges) {
        delete gauges_.back();
        gauges_.pop_back();
    }
    while (titles_.size() > usedTitles) {
        delete titles_.back();
        titles_.pop_back();
    }
}

void HostGauges::Draw() {
    if (!span_) return;  // laid out first
    std::vector<HostGroup> now = watch_->Groups();
    // After a new layout groups_ already holds the latest groups; otherwise they replace the old
    // ones and the boxes stay put.
    if (NoteReported(now) || Shape(now) != Shape(groups_)) {
        Layout(*span_);
        now = groups_;
    } else {
        groups_ = std::move(now);
    }
    for (const Box& box : boxes_) {
        // Title boxes paint themselves in paintEvent.
        if (!box.Gauge) continue;
        const HostGroup& group = groups_[box.Group];
        const HostGaugeFace face = HostFaces::Face(group, EntryOf(group), *box.Gauge);
        DrawPieGauge(static_cast<GaugeBox*>(box.Widget), SkinSettings.TitleForeColor, face.GraphColor, 0,
                     HostFaces::Title(*box.Gauge), face.Used, face.Text);
    }
#ifdef KOVA_TEST_SEAMS
    WriteGaugesForTest();
#endif
}

QString HostGauges::TipAt(const QPoint& pos, QRect* area) const {
    for (const Box& box : boxes_) {
        // geometry is in the bar's coordinates, like pos; the first box that holds pos wins.
        if (!box.Widget->geometry().contains(pos)) continue;
        if (area) *area = box.Widget->geometry();
        const HostGroup& group = groups_[box.Group];
        return AsPlainText(box.Gauge ? HostFaces::GaugeTip(group, EntryOf(group), *box.Gauge)
                                     : HostFaces::TitleTip(group, EntryOf(group)));
    }
    return QString();
}

void HostGauges::WriteGaugesForTest() const {
#ifdef KOVA_TEST_SEAMS
    // The test build tells the X11 tests what the bar shows, box by box along
    // it, the local gauges and the hosts': name, place in the bar (pixels),
    // title, share, the middle's text, colour, and the host group's title.
    // A group's title box has no share (-1) and the title band's colour.
    static const QString file = qEnvironmentVariable("KOVA_TEST_GAUGES_FILE");
    if (file.isEmpty()) return;
    QList<QWidget*> boxes;
    // Only the bar's direct children count: the local gauge boxes and the hosts' title boxes.
    for (QWidget* w : bar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<GaugeBox*>(w) || qobject_cast<HostTitleBox*>(w)) boxes << w;
    std::sort(boxes.begin(), boxes.end(),
              [](const QWidget* a, const QWidget* b) { return std::pair(a->x(), a->y()) < std::pair(b->x(), b->y()); });
    QByteArray text;
    for (const QWidget* w : boxes) {
        QString title, middle, group;
        int32_t used = -1, colour = SkinSettings.TitleBackColor;
        if (const auto* box = qobject_cast<const GaugeBox*>(w)) {
            const std::optional<GaugeBox::Drawing> d = box->LastDrawing();
            // A gauge box that has never been drawn is left out.
            if (!d) continue;
            title = d->Title;
            used = d->Used;
            middle = d->Text;
            colour = d->GraphColor;
        } else {
            title = static_cast<const HostTitleBox*>(w)->Text();
        }
        for (const Box& b : boxes_)
            if (b.Widget == w) group = HostFaces::ShownTitle(groups_[b.Group]);
        const QStringList fields{w->objectName(),
                                 QString::number(w->x()),
                                 QString::number(w->y()),
                                 QString::number(w->width()),
                                 QString::number(w->height()),
                                 title,
                                 QString::number(used),
                                 middle,
                                 QString::number(colour),
                                 group};
        // One tab-separated line per box.
        text += fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(text);
        out.commit();
    }
#endif
}
