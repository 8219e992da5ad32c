#pragma once

namespace korvane {

// A position on the Earth, in degrees, with its accuracy radius in metres.
struct Location {
    double latitude = 0;
    double longitude = 0;
    double accuracyMeters = 0;
    bool operator==(const Location&) const = default;
};

} // namespace korvane
