#pragma once
// The other hosts on the bar, after the local meters: a group per host (per
// instance of a Prometheus host), each a title box naming the machine and
// the gauges Hosts.ini asks for. Made only when Hosts.ini names a host; its
// part of the bar is laid out again when groups come or go, the local
// gauges left as they are.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kova/hosts/HostWatch.h"

class GaugeBox;

// A group's title: the machine's name on the title band's colours.
class HostTitleBox : public QWidget {
    Q_OBJECT
public:
    explicit HostTitleBox(QWidget* parent);
    const QString& Text() const { return text_; }
    void SetText(const QString& text);
    // The font the title is written in.
    static QFont Font();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

class HostGauges : public QObject {
    Q_OBJECT
public:
    // Makes a gauge box of the bar, prepared as the bar prepares its own.
    using BoxMaker = std::function<GaugeBox*()>;

    // Where along the bar the hosts lie.
    struct Span {
        bool Horizontal = false;  // a bar at the top or bottom: boxes run left to right
        int32_t Start = 0;        // twips along the bar to the hosts' first box
        int32_t Room = 0;         // the bar's length in pixels
        int32_t TwipsPerPixel = 15;
    };

    // One box of the hosts' part: a group's title or one of its gauges.
    struct Box {
        size_t Group = 0;                // in Groups()
        std::optional<HostGauge> Gauge;  // empty: the title
        QWidget* Widget = nullptr;
        QRect Twips;
    };

    // nullptr when hostsFile names no host: then nothing is made, not even a watch.
    static std::unique_ptr<HostGauges> Create(const QString& hostsFile, QWidget* bar, BoxMaker makeBox);
    ~HostGauges() override;

    // The hosts are polled from now on.
    void Start();
    // Gives the groups their boxes from span's start while the bar has room.
    void Layout(const Span& span);
    // Draws every gauge of the hosts from the latest figures.
    void Draw();
    // The tooltip at pos (the bar's coordinates) and the box it is about;
    // empty where no box of the hosts lies.
    QString TipAt(const QPoint& pos, QRect* area) const;

    HostWatch& Watch() const { return *watch_; }
    // The groups as laid out, and their boxes in order along the bar.
    const std::vector<HostGroup>& Groups() const { return groups_; }
    const std::vector<Box>& Boxes() const { return boxes_; }
    // How many times the part was laid out.
    int Layouts() const { return layouts_; }

private:
    HostGauges(std::unique_ptr<HostWatch> watch, QWidget* bar, BoxMaker makeBox);

    const HostEntry& EntryOf(const HostGroup& group) const;
    // The gauges a group shows: those Hosts.ini asks for that its machine reports.
    std::vector<HostGauge> GaugesOf(const HostGroup& group) const;
    // Notes the gauges the groups' machines reported; true when one is new.
    bool NoteReported(const std::vector<HostGroup>& groups);
    // What the layout depends on: each group and its gauges.
    std::vector<std::pair<QString, std::vector<HostGauge>>> Shape(const std::vector<HostGroup>& groups) const;
    // The length along the bar of a group's title, in twips.
    int32_t TitleLength(const QString& title) const;
    void WriteGaugesForTest() const;

    std::unique_ptr<HostWatch> watch_;
    QWidget* bar_;
    BoxMaker makeBox_;
    std::optional<Span> span_;
    std::vector<HostGroup> groups_;
    std::vector<Box> boxes_;
    std::vector<GaugeBox*> gauges_;      // reused from layout to layout
    std::vector<HostTitleBox*> titles_;  // the same
    QSet<QString> reported_;             // "host/instance/gauge" of every network or temperature gauge reported
    int layouts_ = 0;
};
