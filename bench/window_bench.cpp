// The window on long value lists, driven as a user drives it: a paste with
// Ctrl+V, the convert buttons in both directions with both methods, the
// lists shown from end to start, and typing into a list of a million lines
// at its first line, halfway and at its end; each timed until the window has
// been repainted; on an accessibility bus (tests/ui/on_accessibility_bus.sh)
// with the reports to assistive tools. Every result of the big lists carries
// the peak resident memory of the process while it ran, the lists included.
#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "dialogs.h"
#include "lomarek/decimal.h"
#include "lomarek_app.h"
#include "lomarek_view.h"
#include "main_frame.h"
#include "settings_store.h"
#include "value_box.h"

namespace {

// The program on settings of its own, with a 100-row table loaded.
class Program {
public:
    Program()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
        const std::string table = m_dir.filePath(QStringLiteral("table.txt")).toStdString();
        std::ofstream file(table);
        for (int k = 0; k < 100; ++k)
            file << k * 70 << ' ' << k * 3150 << '\n';
        file.close();
        lomarek::WriteStoredSettings(QStringLiteral("linear"), QString::fromStdString(table));
        lomarek::CurrentDialogs().warning = [](QWidget*, const QString& text) {
            std::fprintf(stderr, "warning: %s\n", qPrintable(text));
        };
        m_app.InitInstance();
        if (!QTest::qWaitForWindowExposed(m_app.mainFrame()))
            std::fprintf(stderr, "the window did not appear\n");
    }

    lomarek::CLomarekView* view() const { return m_app.mainFrame()->view(); }
    template <class T>
    T* Control(const char* name) const
    {
        return view()->findChild<T*>(QString::fromLatin1(name));
    }
    lomarek::ValueBox* DepthBox() const { return Control<lomarek::ValueBox>("IDC_DEPTHS"); }
    lomarek::ValueBox* AgeBox() const { return Control<lomarek::ValueBox>("IDC_AGES"); }

    void ChooseMethod(const QString& method) const
    {
        QComboBox* list = Control<QComboBox>("IDC_METHOD");
        list->setFocus();
        const int target = list->findText(method);
        while (list->currentIndex() < target)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > target)
            QTest::keyClick(list, Qt::Key_Up);
    }

private:
    QTemporaryDir m_dir;
    lomarek::CLomarekApp m_app;
};

Program* program = nullptr;

// Values inside the table's range, one per line, as "%f" writes them.
std::string ListOf(std::int64_t lines, double top)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> where(0, top);
    std::string text;
    for (std::int64_t k = 0; k < lines; ++k) {
        lomarek::AppendFixed(text, where(random));
        text += '\n';
    }
    return text;
}

void Repaint()
{
    QCoreApplication::processEvents();
}

// Lets the peak below count from here.
void ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void ReportPeakMemory(benchmark::State& state)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            state.counters["peak_MB"] = line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    }
}

void BM_Paste(benchmark::State& state)
{
    lomarek::ValueBox* box = program->DepthBox();
    QGuiApplication::clipboard()->setText(QString::fromStdString(ListOf(state.range(0), 6930)));
    box->setFocus();
    ResetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        box->Write({});
        Repaint();
        state.ResumeTiming();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        Repaint();
    }
    ReportPeakMemory(state);
    QGuiApplication::clipboard()->clear();
}

void Convert(benchmark::State& state, const char* method, bool depthToAge)
{
    program->ChooseMethod(QString::fromLatin1(method));
    lomarek::ValueBox* source = depthToAge ? program->DepthBox() : program->AgeBox();
    source->Write(ListOf(state.range(0), depthToAge ? 6930 : 311850));
    auto* button = program->Control<QPushButton>(depthToAge ? "IDC_DEPTH_TO_AGE" : "IDC_AGE_TO_DEPTH");
    Repaint();
    ResetPeakMemory();
    for (auto _ : state) {
        QTest::mouseClick(button, Qt::LeftButton);
        Repaint();
    }
    ReportPeakMemory(state);
}

void BM_DepthToAgeLinear(benchmark::State& state)
{
    Convert(state, "linear", true);
}

void BM_DepthToAgeSpline(benchmark::State& state)
{
    Convert(state, "cubic spline", true);
}

void BM_AgeToDepthLinear(benchmark::State& state)
{
    Convert(state, "linear", false);
}

void BM_AgeToDepthSpline(benchmark::State& state)
{
    Convert(state, "cubic spline", false);
}

// Both boxes full; the depth box scrolled to its last line and back.
void BM_Show(benchmark::State& state)
{
    lomarek::ValueBox* box = program->DepthBox();
    box->Write(ListOf(state.range(0), 6930));
    program->AgeBox()->Write(ListOf(state.range(0), 311850));
    box->setFocus();
    Repaint();
    ResetPeakMemory();
    for (auto _ : state) {
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        Repaint();
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        Repaint();
    }
    ReportPeakMemory(state);
}

// A million lines in the depth box, the caret at the end of the given line
// (0 for the first, -1 for the empty line after the last).
lomarek::ValueBox* TypingBox(std::int64_t line)
{
    constexpr std::int64_t kLines = 1'000'000;
    lomarek::ValueBox* box = program->DepthBox();
    if (box->SendScintilla(QsciScintilla::SCI_GETLINECOUNT) != kLines + 1)
        box->Write(ListOf(kLines, 6930));
    box->setFocus();
    const long target = line < 0 ? kLines : static_cast<long>(line);
    box->SendScintilla(QsciScintilla::SCI_GOTOPOS, box->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, target));
    Repaint();
    return box;
}

void Key(lomarek::ValueBox* box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(box, key, modifiers);
    Repaint();
}

// A digit typed, then taken back untimed.
void BM_TypeDigit(benchmark::State& state)
{
    lomarek::ValueBox* box = TypingBox(state.range(0));
    for (auto _ : state) {
        Key(box, Qt::Key_5);
        state.PauseTiming();
        Key(box, Qt::Key_Backspace);
        state.ResumeTiming();
    }
}

void BM_TypeReturn(benchmark::State& state)
{
    lomarek::ValueBox* box = TypingBox(state.range(0));
    for (auto _ : state) {
        Key(box, Qt::Key_Return);
        state.PauseTiming();
        Key(box, Qt::Key_Backspace);
        state.ResumeTiming();
    }
}

void BM_TypeBackSpace(benchmark::State& state)
{
    lomarek::ValueBox* box = TypingBox(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Key(box, Qt::Key_5);
        state.ResumeTiming();
        Key(box, Qt::Key_Backspace);
    }
}

// One undo step that takes back 30 typed characters.
void BM_UndoTyping(benchmark::State& state)
{
    lomarek::ValueBox* box = TypingBox(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 30; ++k)
            QTest::keyClick(box, Qt::Key_7);
        Repaint();
        state.ResumeTiming();
        Key(box, Qt::Key_Z, Qt::ControlModifier);
    }
}

void Lines(benchmark::internal::Benchmark* b)
{
    b->Arg(100'000)->Arg(1'000'000)->ArgName("lines")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

BENCHMARK(BM_Paste)->Apply(Lines);
BENCHMARK(BM_DepthToAgeLinear)->Apply(Lines);
BENCHMARK(BM_DepthToAgeSpline)->Apply(Lines);
BENCHMARK(BM_AgeToDepthLinear)->Apply(Lines);
BENCHMARK(BM_AgeToDepthSpline)->Apply(Lines);
BENCHMARK(BM_Show)->Apply(Lines);

void TypingAt(benchmark::internal::Benchmark* b)
{
    b->Arg(0)->Arg(500'000)->Arg(-1)->ArgName("line")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
}

BENCHMARK(BM_TypeDigit)->Apply(TypingAt);
BENCHMARK(BM_TypeReturn)->Apply(TypingAt);
BENCHMARK(BM_TypeBackSpace)->Apply(TypingAt);
BENCHMARK(BM_UndoTyping)->Apply(TypingAt);

} // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Program running;
        program = &running;
        benchmark::RunSpecifiedBenchmarks();
        program = nullptr;
        std::fprintf(stderr, "accessibility %s\n", QAccessible::isActive() ? "on" : "off");
    }
    benchmark::Shutdown();
    return 0;
}
