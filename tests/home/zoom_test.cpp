/*
 * A manual clock drives the zoom controller and the pinch tracker, so cooldowns are tested to the
 * millisecond without waiting. Pointer or touchpad events go into the tracker, which turns
 * distance ratios into forward or backward requests. The controller accepts a request when none is
 * pending and the cooldown has passed, then announces it through `changed`. It stays pending until
 * `resetScale`, which the recording listener calls at once and the plain controller tests call by
 * hand or leave out.
 */
#include "app/pages/home/pinch_tracker.h"
#include "app/pages/home/zoom_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    // A controller on a manual clock whose accepted requests are recorded and answered at once, as
    // the list does.
    struct RecordingZoom {
        std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
        // Declared after `clock` because members are initialised in declaration order and the
        // controller needs the clock to exist.
        ZoomController controller{clock};
        std::string accepted; // "F" / "B" per accepted request

        RecordingZoom()
        {
            clock->advance(1s); // past the cooldown that starts with the controller
            QObject::connect(&controller, &ZoomController::changed, [this] {
                // `resetScale` emits `changed` as well, so this handler is entered again from its
                // own last line. Without the check, that second entry would record a "B" for a
                // direction that is already None.
                if (!controller.pending()) {
                    return;
                }
                // The direction has to be read before the reset, which sets it back to None.
                accepted += controller.direction() == ZoomController::Forward ? "F" : "B";
                controller.resetScale();
            });
        }
    };

    TEST(ZoomController, OneRequestPerCooldown)
    {
        struct Step {
            // Time added before the request, so waits add up: 0, 200 and 150 ms put the third
            // request 350 ms after the first.
            std::chrono::milliseconds wait;
            char request; // 'F' or 'B'
        };
        struct Case {
            const char* name;
            std::vector<Step> steps;
            std::string accepted;
        };
        const Case cases[] = {
            {"single", {{0ms, 'F'}}, "F"},
            {"second within 350 ms ignored", {{0ms, 'F'}, {349ms, 'F'}}, "F"},
            {"second at 350 ms taken", {{0ms, 'F'}, {350ms, 'B'}}, "FB"},
            {"ignored ones do not restart the cooldown", {{0ms, 'F'}, {200ms, 'F'}, {150ms, 'B'}}, "FB"},
            {"burst", {{0ms, 'B'}, {10ms, 'B'}, {10ms, 'B'}, {400ms, 'B'}}, "BB"},
        };
        for (const Case& c : cases) {
            // A fresh controller and clock per case keep a cooldown from one case out of the next.
            RecordingZoom zoom;
            for (const Step& step : c.steps) {
                zoom.clock->advance(step.wait);
                step.request == 'F' ? zoom.controller.requestForward() : zoom.controller.requestBackward();
            }
            // In the burst case the requests fall at 0, 10, 20 and 420 ms; the middle two are
            // inside the cooldown, which leaves "BB".
            EXPECT_EQ(zoom.accepted, c.accepted) << c.name;
        }
    }

    TEST(ZoomController, PendingRequestBlocksUntilReset)
    {
        auto clock = std::make_shared<ManualClock>();
        ZoomController controller(clock);
        int notifications = 0;
        QObject::connect(&controller, &ZoomController::changed, [&] { ++notifications; });

        controller.requestForward(); // the cooldown starts with the controller
        EXPECT_FALSE(controller.pending());
        // Exactly 350 ms is enough; the limit itself counts as passed.
        clock->advance(350ms);
        controller.requestForward();
        EXPECT_TRUE(controller.pending());
        EXPECT_EQ(controller.direction(), ZoomController::Forward);
        // Well past the cooldown, so the next request can be refused only because one is still
        // pending.
        clock->advance(1s);
        controller.requestBackward(); // still pending: ignored
        EXPECT_EQ(controller.direction(), ZoomController::Forward);
        controller.resetScale();
        EXPECT_FALSE(controller.pending());
        EXPECT_EQ(controller.direction(), ZoomController::None);
        // One notification for the accepted request and one for the reset; the two ignored
        // requests stay silent.
        EXPECT_EQ(notifications, 2);
    }

    TEST(ZoomController, TargetStageStopsAtBothEnds)
    {
        struct Case {
            char request;
            int current;
            int count;
            int target;
        };
        // The target is one stage up or down, held within 0 and count - 1: from 2 of 4 forward
        // gives 3, and from 3 it stays 3. An empty list gives 0, not -1.
        const Case cases[] = {
            {'F', 2, 4, 3},
            {'F', 3, 4, 3},
            {'B', 0, 4, 0},
            {'B', 1, 4, 0},
            {'F', 0, 0, 0},
            {'F', 0, 1, 0},
        };
        for (const Case& c : cases) {
            auto clock = std::make_shared<ManualClock>();
            ZoomController controller(clock);
            clock->advance(1s);
            c.request == 'F' ? controller.requestForward() : controller.requestBackward();
            // Nothing resets this controller, so the request is still pending when the target is
            // computed from its direction.
            EXPECT_EQ(controller.targetIndex(c.current, c.count), c.target) << c.request << c.current << "/" << c.count;
        }
    }

    // A pinch as a sequence of pointer events: 'd' down, 'm' move, 'u' up, with a wait before each.
    struct PointerStep {
        char what;
        int id;
        double x;
        std::chrono::milliseconds wait = 0ms;
    };

    // Plays the events into a fresh tracker and returns the steps the controller accepted, one
    // letter each. The y coordinate stays 0, so the finger distance is the difference in x.
    std::string pinch(const std::vector<PointerStep>& steps)
    {
        RecordingZoom zoom;
        PinchTracker tracker;
        tracker.setController(&zoom.controller);
        for (const PointerStep& step : steps) {
            zoom.clock->advance(step.wait);
            switch (step.what) {
            case 'd':
                tracker.pointerDown(step.id, step.x, 0);
                break;
            case 'm':
                tracker.pointerMove(step.id, step.x, 0);
                break;
            // Stands for 'u'; lifting needs just the id, so the x given in such a step is unused.
            default:
                tracker.pointerUp(step.id);
            }
        }
        return zoom.accepted;
    }

    TEST(PinchTracker, Sequences)
    {
        struct Case {
            const char* name;
            std::vector<PointerStep> steps;
            std::string accepted;
        };
        // two fingers at x = 0 and x = 100 (distance 100); finger 2 moves
        const std::vector<PointerStep> twoDown{{'d', 1, 0}, {'d', 2, 100}};
        auto with = [&](std::vector<PointerStep> more) {
            // Copied so that each case extends its own list and `twoDown` keeps its two events.
            std::vector<PointerStep> all = twoDown;
            all.insert(all.end(), more.begin(), more.end());
            return all;
        };
        // The limits are 1.35 and its inverse, about 0.74074: 74.07 / 100 lies just under it and
        // steps, 74.08 / 100 lies above and does not. After a step the baseline moves to the
        // current distance, so 182.25 is again 1.35 times 135. When the third finger lifts, the
        // distance at that moment, 300, becomes the baseline: 310 is a ratio of 1.03, while 405 is
        // 1.35. Fingers at the same point have distance 0, which cannot serve as a divisor.
        const Case cases[] = {
            {"spread to 1.35 steps forward", with({{'m', 2, 135}}), "F"},
            {"spread to 1.3499 does nothing", with({{'m', 2, 134.99}}), ""},
            {"pinch to 0.7407 steps backward", with({{'m', 2, 74.07}}), "B"},
            {"pinch to 0.7408 does nothing", with({{'m', 2, 74.08}}), ""},
            {"1.35 x 1.35 after the cooldown steps twice", with({{'m', 2, 135}, {'m', 2, 182.25, 350ms}}), "FF"},
            {"second step within the cooldown is lost, next needs 1.35 from there",
                with({{'m', 2, 135}, {'m', 2, 182.25, 100ms}, {'m', 2, 200, 400ms}, {'m', 2, 246.1, 10ms}}), "FF"},
            {"one finger never zooms", {{'d', 1, 0}, {'m', 1, 500}}, ""},
            {"three fingers never zoom", with({{'d', 3, 50}, {'m', 2, 300}}), ""},
            {"lifting the third finger starts the pinch from the two left (not from before the third)",
                with({{'d', 3, 50}, {'m', 2, 300}, {'u', 3, 0}, {'m', 2, 310}}), ""},
            {"the two left then pinch from there", with({{'d', 3, 50}, {'m', 2, 300}, {'u', 3, 0}, {'m', 2, 405}}),
                "F"},
            {"lifting to one clears the baseline; a new one on the second down",
                with({{'u', 2, 0}, {'m', 1, 0}, {'d', 2, 200}, {'m', 2, 260}, {'m', 2, 270}}), "F"},
            {"unknown pointer moves are ignored", with({{'m', 7, 900}}), ""},
            {"coincident fingers have no baseline to compare", {{'d', 1, 0}, {'d', 2, 0}, {'m', 2, 300}}, ""},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(pinch(c.steps), c.accepted) << c.name;
        }
    }

    TEST(PinchTracker, TouchpadScalesUseTheSameRatios)
    {
        RecordingZoom zoom;
        PinchTracker tracker;
        tracker.setController(&zoom.controller);
        tracker.gestureStarted();
        tracker.gestureScale(1.2);
        tracker.gestureScale(1.36); // step, re-based at 1.36
        // Puts the cooldown behind, so whether the next scales step depends on their ratio alone.
        zoom.clock->advance(400ms);
        tracker.gestureScale(1.8); // 1.32 from 1.36: nothing
        tracker.gestureScale(1.84); // 1.353: step
        tracker.gestureEnded();
        tracker.gestureStarted();
        // The step at 1.84 started a new cooldown on this same clock. Once it is over, 0.74 counts
        // as a backward step, being just under 1 / 1.35.
        zoom.clock->advance(400ms);
        tracker.gestureScale(0.74);
        EXPECT_EQ(zoom.accepted, "FFB");
    }

} // namespace
} // namespace korvane
