#pragma once

namespace korvane {

// The reporting interval to set, in seconds.
struct IntervalDataBusRequest {
    int interval = 0;
    bool operator==(const IntervalDataBusRequest&) const = default;
};

// The reporting interval the device reports, in seconds.
struct IntervalDataBusResponse {
    int interval = 0;
    bool operator==(const IntervalDataBusResponse&) const = default;
};

} // namespace korvane
