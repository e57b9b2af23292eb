// The animated icon frame: a series continues where it stood, a new series starts at picture 1, a
// still picture drops the timer, and the picture is drawn for the frame alone.
#include "ui/common/DynamicIconFrame.h"

#include "GuiTestEnvironment.h"
#include "Screenshots.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <variant>
#include <vector>

namespace {

// %1 stands for the picture number, which counts from 1; the still picture's path below has no
// such place.
const QString kSpinner = QStringLiteral(":/Popup/ic_spinner_%1.png");
const QString kSmallSpinner = QStringLiteral(":/Popup/ic_spinner_1414/ic_spinner_%1.png");
const QString kStill = QStringLiteral(":/Popup/ic_connected.png");

// The arguments of one start call. A count of 1 means a still picture, a larger one an animated
// series.
struct Start
{
    QString pattern;
    unsigned int frames;
};
struct Stop
{};
// Calls onTimer by hand this many times, so a case needs no real time to pass.
struct Ticks
{
    int count;
};
using Step = std::variant<Start, Stop, Ticks>;

// The steps run in order on one new frame, and the expected values describe its state after the
// last of them.
struct FrameCase
{
    const char* name;
    std::vector<Step> steps;
    unsigned int expectedFrame;
    bool timerRunning; // a timer exists and runs
    bool timerExists;
    QString expectedPicture;
};

void PrintTo(const FrameCase& frameCase, std::ostream* out)
{
    *out << frameCase.name;
}

// The style sheet is compared as a whole string, so blanks and line breaks count. Passing both
// values to one arg call fills the two places in a single pass, so a percent sign in the name
// cannot be taken for a place.
QString styleFor(const QString& name, const QString& picture)
{
    return QStringLiteral("QFrame#%1\n{\n    background: url(%2);    background-repeat: no-repeat;\n"
                          "    background-position: center;\n}")
        .arg(name, picture);
}

class DynamicIconFrameCases : public testing::TestWithParam<FrameCase>
{};

TEST_P(DynamicIconFrameCases, FrameTimerAndPicture)
{
    const FrameCase& frameCase = GetParam();
    DynamicIconFrame frame;
    // Set before any start, because the expected style sheet names the frame in its selector.
    frame.setObjectName(QStringLiteral("frameStatusIcon"));
    QTimer* firstTimer = nullptr;
    for (const Step& step : frameCase.steps) {
        if (const auto* start = std::get_if<Start>(&step)) {
            frame.start(start->pattern, start->frames);
            if (!firstTimer)
                firstTimer = frame.findChild<QTimer*>();
        } else if (std::holds_alternative<Stop>(step)) {
            frame.stop();
        } else {
            // Ticks is the only kind left here; a further kind added to Step would make std::get
            // throw. No event loop runs during the steps, so the real timer adds no ticks of its
            // own.
            for (int tick = 0; tick < std::get<Ticks>(step).count; ++tick)
                frame.onTimer();
        }
    }
    EXPECT_EQ(frame.currentFrame(), frameCase.expectedFrame);
    // Looks among the frame's children, so a dropped timer must be gone from them as soon as the
    // steps end.
    const QTimer* timer = frame.findChild<QTimer*>();
    EXPECT_EQ(timer != nullptr, frameCase.timerExists);
    // timerRunning is compared only when there is a timer; in a case without one it has no effect.
    if (timer) {
        EXPECT_EQ(timer->isActive(), frameCase.timerRunning);
    }
    EXPECT_EQ(frame.styleSheet(), styleFor(QStringLiteral("frameStatusIcon"), frameCase.expectedPicture));
    EXPECT_TRUE(frame.isVisibleTo(nullptr) || !frame.isHidden());
}

// A series starts at 1 and each tick adds one: 4 ticks give picture 5, 6 give 7. In the wrapping
// case 9 ticks reach picture 10, the new series goes back to 1, and 18 ticks lead round to 1
// again; without the reset the result would be 10.
INSTANTIATE_TEST_SUITE_P(Frames, DynamicIconFrameCases,
                         testing::Values(
                             // The same series again keeps its timer and its picture number.
                             FrameCase{"SameSeriesTwiceContinues",
                                       {Start{kSpinner, 18}, Ticks{4}, Start{kSpinner, 18}},
                                       5,
                                       true,
                                       true,
                                       QStringLiteral(":/Popup/ic_spinner_5.png")},
                             // A still picture after a series removes the timer and stays.
                             FrameCase{"StillPictureDropsTheTimer",
                                       {Start{kSpinner, 18}, Ticks{2}, Start{kStill, 1}, Ticks{3}},
                                       1,
                                       false,
                                       false,
                                       kStill},
                             // Stopped and started again: the animation resumes where it stood.
                             FrameCase{"StopThenStartResumes",
                                       {Start{kSpinner, 18}, Ticks{6}, Stop{}, Start{kSpinner, 18}},
                                       7,
                                       true,
                                       true,
                                       QStringLiteral(":/Popup/ic_spinner_7.png")},
                             // Another series starts at picture 1; the last picture is followed by the first.
                             FrameCase{"NewSeriesStartsAtOneAndWraps",
                                       {Start{kSpinner, 18}, Ticks{9}, Start{kSmallSpinner, 18}, Ticks{18}},
                                       1,
                                       true,
                                       true,
                                       QStringLiteral(":/Popup/ic_spinner_1414/ic_spinner_1.png")},
                             FrameCase{"StoppedSeriesKeepsItsPicture",
                                       {Start{kSpinner, 18}, Ticks{2}, Stop{}},
                                       3,
                                       false,
                                       true,
                                       QStringLiteral(":/Popup/ic_spinner_3.png")}),
                         [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

TEST(DynamicIconFrame, EighteenPicturesTakeAboutASecond)
{
    DynamicIconFrame frame;
    frame.start(kSpinner, 18);
    const QTimer* timer = frame.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    // The integer division drops the remainder, so a full round takes 18 times 55, or 990 ms.
    EXPECT_EQ(timer->interval(), 55); // 1000 / 18
    EXPECT_TRUE(frame.isVisibleTo(nullptr));
}

TEST(DynamicIconFrame, WithoutAPictureTheTimerChangesNothing)
{
    DynamicIconFrame frame;
    // Called before any start: the number stays at its initial 1 and no style sheet is set.
    frame.onTimer();
    EXPECT_EQ(frame.currentFrame(), 1u);
    EXPECT_TRUE(frame.styleSheet().isEmpty());
}

TEST(DynamicIconFrame, ThePictureIsDrawnForTheFrameAloneNotForFramesInside)
{
    ASSERT_TRUE(GuiTest::loadBrandResources());
    QWidget window;
    window.resize(200, 100);
    // The rule is bound to the window's name, so it gives a white ground without styling the
    // frames inside. Any pixel that is not white then counts as painted.
    window.setStyleSheet(QStringLiteral("QWidget#window { background: white; }"));
    window.setObjectName(QStringLiteral("window"));
    DynamicIconFrame frame(&window);
    frame.setObjectName(QStringLiteral("frameContentIcon"));
    frame.setGeometry(0, 0, 200, 100);
    // A frame inside, left of the centred picture: a rule for every frame would draw the picture
    // again in its middle.
    QFrame inside(&frame);
    // Covers x from 0 to 59, with its middle near x = 30, while the outer frame's picture is
    // centred at x = 100. The two places where a picture could appear are thus apart.
    inside.setGeometry(0, 0, 60, 100);
    frame.start(QStringLiteral(":/Popup/ic_error_big.png"), 1);

    // grab renders the window and its children into a pixmap without the window having to be
    // shown.
    const QImage shot = window.grab().toImage();
    Screenshots::save(&window, QStringLiteral("frame"));
    // Looks for one non-white pixel over the full height, with left included and right left out,
    // so painted(0, 60) covers just the inner frame.
    const auto painted = [&shot](int left, int right) {
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = left; x < right; ++x) {
                if (shot.pixelColor(x, y) != QColor(Qt::white))
                    return true;
            }
        }
        return false;
    };
    // The two checks belong together: the first proves that a picture was drawn at all, without
    // which the second would pass on an empty window.
    EXPECT_TRUE(painted(64, 136)) << "the picture in the frame's centre";
    EXPECT_FALSE(painted(0, 60)) << "no picture in the frame inside";
}

} // namespace
