#pragma once
// What a gauge of another host shows and says, from its group's figures: the
// same titles, colours, shares, tooltips and warnings as the local gauge of
// the same kind, so that a host reads like this machine.

#include <QString>
#include <cstdint>

#include "kova/hosts/HostWatch.h"

struct HostGaugeFace {
    bool HasFigure = false;  // none: grey with "—"
    int32_t Used = 0;        // the pie's share
    QString Text;            // the middle's text; empty for "used%"
    bool Warned = false;     // past the host's level
    int32_t GraphColor = 0;  // the colour it is drawn in, grey or the warning colour included
};

namespace HostFaces {

// The title a host gauge carries: the local meter's ("Phys", "Page", "CPU",
// "/"), and "Net" and "Temp" for the kinds whose local titles are devices.
QString Title(HostGauge gauge);
// Its colour when it has a figure and is not past its level: the local
// kind's default.
int32_t GraphColor(HostGauge gauge);

// Whether the machine reports the gauge at all. The network and temperature
// gauges stand only for machines that report them; the others always stand.
bool Reported(const HostFigures& figures, HostGauge gauge);

HostGaugeFace Face(const HostGroup& group, const HostEntry& entry, HostGauge gauge);

// The title's tooltip: which machine, through what, and its state with the
// reason when it does not answer.
QString TitleTip(const HostGroup& group, const HostEntry& entry);
// A gauge's tooltip: the machine, then the figures behind the gauge as the
// local gauge's tooltip gives them, and the warning line when past the level.
QString GaugeTip(const HostGroup& group, const HostEntry& entry, HostGauge gauge);

// A rate in bytes per second in at most four characters: "850", "1.2K", "12M".
QString ShortRate(double bytesPerSecond);
// The name a group shows: its title fit to show.
QString ShownTitle(const HostGroup& group);

}  // namespace HostFaces
