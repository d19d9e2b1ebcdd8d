// What the live picture costs the whole process, in share of one core, with
// the test picture at 640 x 480 and 30 frames/s: shown in the main window's
// picture area (and, beside it, in an area of 640 x 480, where drawing costs
// the most), hidden with Show / Hide, and with its window minimised. Beside
// each, measured in the same run and in the same process, the bare
// GStreamer pipeline that state needs: the source alone for a picture nobody
// sees, and source plus conversion for a shown one.
//
// CPU time is utime + stime from /proc/self/stat over a fixed window (clock
// ticks, so a window of a few seconds is needed); the states take turns
// within each round so that all of them meet the same load, and the figures
// are medians over the rounds. The machine's load average is printed before
// and after: the figures mean little when other work competes for the cores.
#include "IdleCpuBench.h"

#include "app/DialogTemplates.h"
#include "components/CXVideoCtlx.h"
#include "components/video/CapturePipeline.h"
#include "components/video/VideoCaptureWidget.h"
#include "platform/DialogUnits.h"

#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gst/gst.h>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// utime + stime of the whole process, every thread that ever ran included.
double ProcessCpuSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it do not.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void Pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A pipeline of our own, playing while it lives.
class BarePipeline {
public:
    explicit BarePipeline(const std::string& description) {
        GError* error = nullptr;
        m_pipeline = gst_parse_launch(description.c_str(), &error);
        if (error) {
            const std::string text = error->message;
            g_clear_error(&error);
            throw std::runtime_error("cannot build " + description + ": " + text);
        }
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        gst_element_get_state(m_pipeline, nullptr, nullptr, 5 * GST_SECOND);
    }
    ~BarePipeline() {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    BarePipeline(const BarePipeline&) = delete;
    BarePipeline& operator=(const BarePipeline&) = delete;

private:
    GstElement* m_pipeline = nullptr;
};

// The picture's area in the main window, in pixels.
QSize MainWindowPictureArea() {
    const DialogTemplate& t = MainWindowTemplate();
    const DialogUnits units(DialogFont(QString::fromLocal8Bit(t.fontName), t.fontPoints));
    for (const ControlTemplate& c : t.controls) {
        if (c.id == ControlIds::kVideo)
            return units.ToPixels(c.left, c.top, c.width, c.height).size();
    }
    return {640, 480};
}

} // namespace

void MeasureIdleCpu(int seconds, int rounds) {
    // The video component inside a window, as the main window holds it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* widget =
        new VideoCaptureWidget([] { return std::vector<VideoSource>{TestPictureSource()}; });
    layout->addWidget(widget);
    const QSize area = MainWindowPictureArea();
    widget->setFixedSize(area);
    window.show();
    CXVideoCtlx video(widget);
    video.SetConnected(true);
    video.SetStreaming(true);
    Pump(1000);

    const VideoSource test = TestPictureSource();
    const std::string source = CapturePipeline::DescribeSource(test, test.PreferredMode());
    const std::string bareSource = source + " ! fakesink sync=false";
    const std::string bareConversion =
        source + " ! videoconvert ! video/x-raw,format=BGRx ! fakesink sync=false";

    struct Step {
        const char* name;
        std::function<void()> enter; // sets the state; the picture runs afterwards
        const std::string* bare = nullptr;
    };
    auto component = [&](bool preview, bool minimised, QSize size) {
        return [&, preview, minimised, size] {
            widget->setFixedSize(size);
            video.SetPreview(preview);
            if (minimised)
                window.showMinimized();
            else
                window.showNormal();
            video.SetStreaming(true);
        };
    };
    const std::vector<Step> steps = {
        {"source + conversion", {}, &bareConversion},
        {"shown", component(true, false, area)},
        {"shown 640x480", component(true, false, {640, 480})},
        {"source alone", {}, &bareSource},
        {"hidden", component(false, false, area)},
        {"minimised", component(true, true, area)},
    };

    std::printf("CPU share of one core, whole process: test picture %s\n", source.c_str());
    std::printf("  shown in the main window's picture area, %dx%d, and in one of 640x480\n",
                area.width(), area.height());
    std::printf("  %d rounds of %d s per state; load average before: %s\n", rounds, seconds,
                LoadAverage().c_str());
    std::map<std::string, std::vector<double>> shares;
    for (int round = 0; round < rounds; ++round) {
        for (const Step& step : steps) {
            std::unique_ptr<BarePipeline> bare;
            if (step.bare) {
                video.SetStreaming(false); // the component's pipeline waits, open
                window.showNormal();
                bare = std::make_unique<BarePipeline>(*step.bare);
            } else {
                step.enter();
            }
            Pump(1000); // settle: negotiation, first frames, the window's state
            const double t0 = ProcessCpuSeconds();
            Pump(seconds * 1000);
            const double share = (ProcessCpuSeconds() - t0) / seconds * 100;
            shares[step.name].push_back(share);
            std::printf("  round %d  %-19s %5.2f %%\n", round + 1, step.name, share);
            std::fflush(stdout);
        }
    }
    video.SetStreaming(false);

    auto line = [&](const char* state, const char* bare) {
        const std::vector<double>& s = shares[state];
        const std::vector<double>& b = shares[bare];
        std::printf("  %-13s %5.2f %% (%.2f-%.2f)   %-19s %5.2f %% (%.2f-%.2f)   ratio %.2f\n",
                    state, Median(s), *std::min_element(s.begin(), s.end()),
                    *std::max_element(s.begin(), s.end()), bare, Median(b),
                    *std::min_element(b.begin(), b.end()), *std::max_element(b.begin(), b.end()),
                    Median(s) / Median(b));
    };
    std::printf("medians (range over rounds), against the bare pipeline each state needs:\n");
    line("shown", "source + conversion");
    line("shown 640x480", "source + conversion");
    line("hidden", "source alone");
    line("minimised", "source alone");
    std::printf("  load average after: %s\n", LoadAverage().c_str());
}
