#pragma once

namespace korvane::test {

// An adapter whose state a test sets directly, as if its machine had published it, to check what
// the adapter's properties say for every state: `Published<DfuBlocAdapter> adapter; adapter.publish(DfuSuccess{});`
template <typename Adapter> struct Published : Adapter {
    using Adapter::Adapter;
    using Adapter::publish;
};

} // namespace korvane::test
