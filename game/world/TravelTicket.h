// The travel office's ticket for each means of transport, defined once: the world map charges it,
// the tutorial keeps it back before its journey, and the content tool checks the tutorial's words
// against it.
#pragma once

#include "game/world/WorldTravel.h"

namespace Quor {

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
