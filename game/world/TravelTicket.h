// The travel office's ticket for each means of transport and its name, defined once: the world
// map charges the ticket, the tutorial keeps it back before its journey (the supplier's refusal
// names it), and the content tool checks the tutorial's words against it.
#pragma once

#include "game/world/WorldTravel.h"

namespace Quor {

// What a travel mode (WorldTravel::Mode) travels by, as the tutorial's words name it; "" for any
// other value.
constexpr const char* TravelName(int travelMode)
{
    switch (travelMode) {
    case WorldTravel::MODE_TRAIN:
        return "train";
    case WorldTravel::MODE_SHIP:
        return "ship";
    case WorldTravel::MODE_PLANE:
        return "plane";
    default:
        return "";
    }
}

// The ticket of a travel mode (WorldTravel::Mode); $0 for any other value.
constexpr int TravelTicket(int travelMode)
{
    switch (travelMode) {
    case WorldTravel::MODE_TRAIN:
        return 150;
    case WorldTravel::MODE_SHIP:
        return 350;
    case WorldTravel::MODE_PLANE:
        return 1000;
    default:
        return 0;
    }
}

} // namespace Quor
