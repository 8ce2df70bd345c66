#include "lomarek_view.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QValidator>

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>

#include "busy_cursor.h"
#include "dialogs.h"
#include "form_units.h"
#include "lomarek/plot_figure.h"
#include "lomarek/plot_surface.h"
#include "lomarek/shown_path.h"
#include "lomarek/table_check.h"
#include "lomarek/value_list.h"
#include "main_frame.h"
#include "value_box.h"
#include "settings_store.h"

namespace lomarek {
namespace {

constexpr int kFormWidthUnits = 277;
constexpr int kFormHeightUnits = 222;
constexpr int kPlotLeft = 10;
constexpr int kPlotTop = 85;
// The plot is 350 pixels wide at x = 10 and the value boxes begin at 169
// units: a unit of at least 366/169 pixels keeps them 6 pixels apart.
constexpr double kNarrowestAverageWidth = 4.0 * 366.0 / 169.0;
// An edit text this long is written into its control by every push.
constexpr std::size_t kAlwaysPushedLength = 256;

std::string ToMember(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString ToControl(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct LabelTemplate {
    const char* text;
    Qt::Alignment alignment;
    int x, y, width, height;
};

constexpr LabelTemplate kLabels[] = {
    {"Depth-Age Setting File", Qt::AlignRight, 4, 6, 70, 8},
    {"Interpolation Method", Qt::AlignRight, 7, 25, 67, 8},
    {"Depth", Qt::AlignLeft, 173, 30, 18, 8},
    {"Age", Qt::AlignLeft, 248, 30, 15, 8},
};

// The substituted font is wider than the one the form was drawn for: the
// narrowest unit in which every label still fits its box, a pixel of
// rounding included, keeps the template's proportions without cutting one.
double NarrowestAverageWidthForLabels(const QFont& font)
{
    const QFontMetrics metrics(font);
    double narrowest = 0;
    for (const LabelTemplate& label : kLabels) {
        const int needed = metrics.horizontalAdvance(QString::fromLatin1(label.text)) + 1;
        narrowest = std::max(narrowest, 4.0 * needed / label.width);
    }
    return narrowest;
}

// The value boxes take the form's gothic at 9 points, so that a result such
// as -12345.678901 fits a box whole; at the form's 12 points it would not.
QFont ValueFont(const QFont& formFont)
{
    QFont font(formFont);
    font.setPointSize(9);
    return font;
}

ValueBox* MakeValueBox(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = new ValueBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(ValueFont(parent->font()));
    box->setGeometry(geometry);
    return box;
}

// As on the form's platform, a single-line box keeps only the first line of
// a text pasted or dropped into it; a path copied from a terminal ends with a
// line feed that would name no file.
class FirstLineOnly final : public QValidator {
public:
    using QValidator::QValidator;

    // The caret stands after the inserted text: its later lines go, what
    // followed the caret stays.
    State validate(QString& text, int& caret) const override
    {
        for (;;) {
            const auto found = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
            if (found == text.cend())
                return Acceptable;
            const qsizetype feed = found - text.cbegin();
            text = caret > feed ? text.left(feed) + text.mid(caret) : text.left(feed);
            caret = static_cast<int>(feed);
        }
    }
};

// The warning sign at the end of the path box: a button that Enter and
// Return press as well as Space.
class WarningButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};

// The path that a path relative to the current folder names from any folder.
// "." steps go; ".." steps stay, since a link before one decides where it leads.
std::string AbsolutePath(const std::string& path)
{
    const std::filesystem::path name(path);
    std::error_code failed;
    std::filesystem::path resolved = std::filesystem::current_path(failed);
    if (path.empty() || name.is_absolute() || failed)
        return path;
    for (const std::filesystem::path& step : name) {
        if (step != ".")
            resolved /= step;
    }
    return resolved.string();
}

// The first local file of a drag, as from a file manager.
std::optional<QString> DraggedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return std::nullopt;
}

} // namespace

CLomarekView::CLomarekView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CLomarekView"));
    QFont formFont(QStringLiteral("MS UI Gothic"));
    formFont.setPointSize(12);
    formFont.setWeight(QFont::Normal);
    setFont(formFont);
    const FormUnits units(formFont, std::max(kNarrowestAverageWidth, NarrowestAverageWidthForLabels(formFont)));

    // Created in the template's order, which is also the order of the Tab key.
    auto* plotControl = new PlotControl(this);
    plotControl->move(units.Map(5, 42, 153, 175).topLeft());
    m_plot = plotControl->surface();
    m_plot->setObjectName(QStringLiteral("IDC_PLOT"));
    m_plot->setFocusPolicy(Qt::NoFocus);
    std::vector<QLabel*> labels;
    for (const LabelTemplate& text : kLabels) {
        auto* label = new QLabel(QString::fromLatin1(text.text), this);
        label->setAlignment(text.alignment | Qt::AlignTop);
        label->setGeometry(units.Map(text.x, text.y, text.width, text.height));
        labels.push_back(label);
    }

    m_editSettingFile = new QLineEdit(this);
    m_editSettingFile->setObjectName(QStringLiteral("IDC_SETTING_FILE"));
    m_editSettingFile->setGeometry(units.Map(77, 5, 182, 12));
    m_editSettingFile->setValidator(new FirstLineOnly(m_editSettingFile));
    // Shown only while the loaded table has warnings; it takes the end of
    // the box, whose text then stops short of it.
    m_buttonWarnings = new WarningButton(m_editSettingFile);
    m_buttonWarnings->setObjectName(QStringLiteral("IDC_TABLE_WARNINGS"));
    m_buttonWarnings->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    m_buttonWarnings->setAutoRaise(true);
    m_buttonWarnings->setCursor(Qt::ArrowCursor);
    m_buttonWarnings->setFocusPolicy(Qt::StrongFocus);
    m_buttonWarnings->setAccessibleName(QStringLiteral("Table warnings"));
    {
        const int side = m_editSettingFile->height() - 4;
        m_buttonWarnings->setIconSize(QSize(side - 2, side - 2));
        m_buttonWarnings->setGeometry(m_editSettingFile->width() - side - 2, 2, side, side);
    }
    m_buttonWarnings->hide();
    m_buttonBrowse = new QPushButton(QStringLiteral("..."), this);
    m_buttonBrowse->setObjectName(QStringLiteral("IDC_BROWSE"));
    m_buttonBrowse->setGeometry(units.Map(259, 5, 11, 12));
    m_comboMethod = new QComboBox(this);
    m_comboMethod->setObjectName(QStringLiteral("IDC_METHOD"));
    m_comboMethod->setEditable(false);
    m_comboMethod->addItems({QStringLiteral("cubic spline"), QStringLiteral("linear")});
    m_comboMethod->model()->sort(0);
    m_comboMethod->setCurrentIndex(-1);
    m_comboMethod->setGeometry(units.Map(77, 23, 72, 12));
    m_buttonDepthToAge = new QPushButton(QStringLiteral(">> Convert >>"), this);
    m_buttonDepthToAge->setObjectName(QStringLiteral("IDC_DEPTH_TO_AGE"));
    m_buttonDepthToAge->setGeometry(units.Map(194, 23, 50, 12));
    m_buttonAgeToDepth = new QPushButton(QStringLiteral("<< Convert <<"), this);
    m_buttonAgeToDepth->setObjectName(QStringLiteral("IDC_AGE_TO_DEPTH"));
    m_buttonAgeToDepth->setGeometry(units.Map(194, 35, 50, 12));
    m_editDepths = MakeValueBox(this, "IDC_DEPTHS", units.Map(169, 50, 47, 167));
    m_editAges = MakeValueBox(this, "IDC_AGES", units.Map(225, 50, 47, 167));
    // Each label names its box for assistive tools.
    labels[0]->setBuddy(m_editSettingFile);
    labels[1]->setBuddy(m_comboMethod);
    labels[2]->setBuddy(m_editDepths);
    labels[3]->setBuddy(m_editAges);
    // A focused push button is pressed by Return as well as by Space.
    for (QPushButton* button : {m_buttonBrowse, m_buttonDepthToAge, m_buttonAgeToDepth})
        button->setAutoDefault(true);
    setTabOrder(m_editSettingFile, m_buttonWarnings);
    setTabOrder(m_buttonWarnings, m_buttonBrowse);
    setTabOrder(m_buttonBrowse, m_comboMethod);
    setTabOrder(m_comboMethod, m_buttonDepthToAge);
    setTabOrder(m_buttonDepthToAge, m_buttonAgeToDepth);
    setTabOrder(m_buttonAgeToDepth, m_editDepths);
    setTabOrder(m_editDepths, m_editAges);

    setFixedSize(units.X(kFormWidthUnits), units.Y(kFormHeightUnits));

    m_plot->SetFrameSource([this] { return CurrentFrame(); });
    m_plot->setAccessibleName(QStringLiteral("Depth-age plot"));
    m_actionCopyImage = new QAction(QStringLiteral("画像をコピー(&C)"), this);
    m_actionCopyImage->setObjectName(QStringLiteral("ID_PLOT_COPY_IMAGE"));
    m_actionSaveImage = new QAction(QStringLiteral("画像を保存(&S)..."), this);
    m_actionSaveImage->setObjectName(QStringLiteral("ID_PLOT_SAVE_IMAGE"));
    for (QAction* action : {m_actionCopyImage, m_actionSaveImage}) {
        action->setEnabled(false);
        m_plot->addAction(action);
    }
    m_plot->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_actionCopyImage, &QAction::triggered, this, [this] { OnCopyImage(); });
    connect(m_actionSaveImage, &QAction::triggered, this, [this] { OnSaveImage(); });
    connect(m_editSettingFile, &QLineEdit::textChanged, this, [this] { OnEnUpdateSettingFile(); });
    connect(m_comboMethod, &QComboBox::activated, this, [this] { OnCbnSelchangeMethod(); });
    connect(m_buttonDepthToAge, &QPushButton::clicked, this, [this] { OnBnClickedDepthToAge(); });
    connect(m_buttonAgeToDepth, &QPushButton::clicked, this, [this] { OnBnClickedAgeToDepth(); });
    connect(m_buttonBrowse, &QPushButton::clicked, this, [this] { OnBnClickedBrowse(); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { OnHelpInfo(); });
    connect(m_buttonWarnings, &QToolButton::clicked, this, [this] { OnShowTableFindings(); });
    auto* findings = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_W), this);
    findings->setContext(Qt::WidgetWithChildrenShortcut);
    connect(findings, &QShortcut::activated, this, [this] {
        if (m_buttonWarnings->isVisible())
            OnShowTableFindings();
    });

    // A file dropped anywhere on the form names the setting file, also where
    // a box would otherwise take the drop as text.
    setAcceptDrops(true);
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool CLomarekView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!DraggedFile(drag->mimeData()))
            break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::optional<QString> file = DraggedFile(drop->mimeData());
        if (!file)
            break;
        drop->acceptProposedAction();
        if (AcceptsFileName(*file))
            SetSettingFileText(*file);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

CLomarekView::~CLomarekView()
{
    OnDestroy();
}

void CLomarekView::OnInitialUpdate()
{
    UpdateData(false);
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->FitToForm();
    PlacePlotControl();
    RestoreSettings();
}

void CLomarekView::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_strSettingFile = ToMember(m_editSettingFile->text());
        m_strAges = m_editAges->Text();
        m_strDepths = m_editDepths->Text();
        m_strMethod = m_comboMethod->currentIndex() < 0 ? std::string() : ToMember(m_comboMethod->currentText());
        return;
    }
    // The path goes last: writing it runs the path handler, whose pull must
    // find the other controls already holding the members' texts.
    const std::pair<ValueBox*, const std::string*> boxes[] = {{m_editAges, &m_strAges}, {m_editDepths, &m_strDepths}};
    for (const auto& [box, text] : boxes) {
        if (text->size() >= kAlwaysPushedLength || !box->Shows(*text))
            box->Write(*text);
    }
    SelectMethod(m_strMethod);
    const QString path = ToControl(m_strSettingFile);
    if (path != m_editSettingFile->text() || m_strSettingFile.size() >= kAlwaysPushedLength)
        SetSettingFileText(path);
}

// The first item that begins with the text, letter case ignored; an empty
// text or one that no item begins with leaves the selection as it is.
void CLomarekView::SelectMethod(const std::string& method)
{
    if (method.empty())
        return;
    const QString wanted = ToControl(method);
    for (int item = 0; item < m_comboMethod->count(); ++item) {
        if (m_comboMethod->itemText(item).startsWith(wanted, Qt::CaseInsensitive)) {
            m_comboMethod->setCurrentIndex(item);
            return;
        }
    }
}

void CLomarekView::SetSettingFileText(const QString& text)
{
    if (m_editSettingFile->text() == text)
        OnEnUpdateSettingFile();
    else
        m_editSettingFile->setText(text);
}

void CLomarekView::OnEnUpdateSettingFile()
{
    UpdateData(true);
    std::error_code noSize;
    const BusyCursor busy(std::filesystem::file_size(m_strSettingFile, noSize) >= kBusyTextSize && !noSize);
    m_table.m_bTableLoaded = LoadAndCheckSettingFile();
    if (m_table.m_bTableLoaded)
        UpdatePlotScales();
    RequestPlotRepaint();
}

void CLomarekView::OnCbnSelchangeMethod()
{
    UpdateData(true);
    m_strMethod = m_comboMethod->currentIndex() < 0 ? std::string() : ToMember(m_comboMethod->currentText());
    RequestPlotRepaint();
}

void CLomarekView::OnBnClickedDepthToAge()
{
    RunConvertCommand(m_table.m_depths, m_table.m_ages, m_strDepths, m_strAges);
}

void CLomarekView::OnBnClickedAgeToDepth()
{
    RunConvertCommand(m_table.m_ages, m_table.m_depths, m_strAges, m_strDepths);
}

// The members are pulled first, so input and output hold the boxes' texts.
void CLomarekView::RunConvertCommand(const std::vector<double>& X, const std::vector<double>& Y,
                                     const std::string& input, std::string& output)
{
    // Pulling, converting and pushing each build texts as large as the list.
    try {
        UpdateData(true);
        if (!m_table.m_bTableLoaded) {
            CurrentDialogs().detailedWarning(this, QStringLiteral("Depth-Age Setting File Error"), LoadFailureText());
            return;
        }
        const BusyCursor busy(input.size() >= kBusyTextSize);
        Convert(X, Y, input, output);
        UpdateData(false);
    } catch (const std::bad_alloc&) {
        // A list whose results do not fit in memory: no half list is kept.
        output.clear();
        output.shrink_to_fit();
        CurrentDialogs().warning(this, QStringLiteral("Not enough memory to convert the list."));
    }
}

void CLomarekView::Convert(const std::vector<double>& X, const std::vector<double>& Y, const std::string& input,
                           std::string& output)
{
    output.clear();
    const std::optional<Interpolation> method = InterpolationNamed(m_strMethod);
    if (method == Interpolation::Linear)
        ConvertByLinear(m_table, X, Y, input, output);
    if (method == Interpolation::Spline)
        ConvertBySpline(m_table, X, Y, input, output);
}

void CLomarekView::OnBnClickedBrowse()
{
    const std::optional<QString> chosen = CurrentDialogs().openFile(
        this, QString(),
        QStringLiteral("text file(*.txt);;table file(*.txt *.csv *.tsv *.dat *.tab);;All Files (*)"));
    if (!chosen || !AcceptsFileName(*chosen))
        return;
    m_strSettingFile = ToMember(*chosen);
    SetSettingFileText(*chosen);
}

// The path box's tooltip tells what the load found; the warnings it counts
// are the same for both methods.
bool CLomarekView::LoadAndCheckSettingFile()
{
    const TableCheck check = CheckSettingFile(m_strSettingFile, Interpolation::Linear, m_table, CheckDetail::Counts);
    ShowTableState(check);
    return check.load.ok();
}

void CLomarekView::ShowTableState(const TableCheck& check)
{
    m_tableLoad = check.load;
    m_tableWarnings = check.warnings;
    m_strLoadedPath = check.load.ok() ? AbsolutePath(m_strSettingFile) : std::string();
    const QString state = ToControl(TableStateText(check));
    m_editSettingFile->setToolTip(state);
    const bool warned = check.load.ok() && check.warnings > 0;
    if (warned) {
        m_buttonWarnings->setToolTip(
            QStringLiteral("%1: show %2 (Alt+W)")
                .arg(check.warnings == 1 ? QStringLiteral("1 warning") : QStringLiteral("%1 warnings").arg(check.warnings),
                     check.warnings == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    }
    // A hidden sign gives back its focus, to the box it stands in.
    if (!warned && m_buttonWarnings->hasFocus())
        m_editSettingFile->setFocus();
    m_buttonWarnings->setVisible(warned);
    m_editSettingFile->setTextMargins(0, 0, warned ? m_buttonWarnings->width() + 2 : 0, 0);
    m_plot->setAccessibleDescription(check.load.ok() ? QStringLiteral("Depth-age curve of ") + state
                                                     : QStringLiteral("Empty: no table is loaded (%1)").arg(state));
}

QString CLomarekView::LoadFailureText() const
{
    if (m_strSettingFile.empty())
        return QStringLiteral("No depth-age setting file is named.");
    return ToControl(ShownPath(m_strSettingFile) + ": " + DescribeLoadFailure(m_tableLoad));
}

bool CLomarekView::AcceptsFileName(const QString& path)
{
    if (!path.contains(u'\n') && !path.contains(u'\r'))
        return true;
    CurrentDialogs().warning(this, QStringLiteral("%1: a file whose name holds a line break cannot be named in the "
                                                  "Depth-Age Setting File box; rename the file.")
                                       .arg(ToControl(ShownPath(ToMember(path)))));
    return false;
}

// The findings are listed for the method in use, as --check with it lists
// them. A file changed since its load is loaded again first, so that the
// list, the plot and the sign agree.
void CLomarekView::OnShowTableFindings()
{
    if (!m_table.m_bTableLoaded)
        return;
    const Interpolation method = InterpolationNamed(m_strMethod).value_or(Interpolation::Linear);
    DepthAgeTable read;
    TableCheck check = CheckSettingFile(m_strSettingFile, method, read, CheckDetail::Findings);
    if (!check.load.ok() || check.warnings != m_tableWarnings || read.m_depths != m_table.m_depths ||
        read.m_ages != m_table.m_ages) {
        OnEnUpdateSettingFile();
        if (!m_table.m_bTableLoaded || !m_buttonWarnings->isVisible())
            return;
        check = CheckSettingFile(m_strSettingFile, method, read, CheckDetail::Findings);
    }
    CurrentDialogs().findings(this, ToControl(FormatCheckReport(ShownPath(m_strSettingFile), check)));
}

void CLomarekView::UpdatePlotScales()
{
    lomarek::UpdatePlotScales(m_table, m_scales);
}

void CLomarekView::RequestPlotRepaint()
{
    m_plot->update();
    // Without a table the plot is blank: there is nothing to copy or save.
    m_actionCopyImage->setEnabled(m_table.m_bTableLoaded);
    m_actionSaveImage->setEnabled(m_table.m_bTableLoaded);
}

// Images have the pixels that the plot has on the screen.
double CLomarekView::ImageScale() const
{
    return std::clamp(m_plot->devicePixelRatioF(), 1.0, 10.0);
}

void CLomarekView::OnCopyImage()
{
    if (!m_table.m_bTableLoaded)
        return;
    const QImage image = PlotImage(CurrentFrame(), m_font, ImageScale());
    auto* copied = new QMimeData;
    copied->setImageData(image);
    copied->setData(QStringLiteral("image/png"), PngBytes(image));
    QGuiApplication::clipboard()->setMimeData(copied);
}

void CLomarekView::OnSaveImage()
{
    if (!m_table.m_bTableLoaded)
        return;
    struct FileType {
        const char* filter;
        const char* suffix;
        FigureFormat format;
    };
    static constexpr FileType kTypes[] = {{"PNG image (*.png)", ".png", FigureFormat::Png},
                                          {"SVG image (*.svg)", ".svg", FigureFormat::Svg},
                                          {"PDF document (*.pdf)", ".pdf", FigureFormat::Pdf}};
    QStringList filters;
    for (const FileType& type : kTypes)
        filters << QString::fromLatin1(type.filter);
    const QFileInfo table(ToControl(m_strSettingFile));
    const QString suggested = table.dir().filePath(table.completeBaseName() + QStringLiteral(".png"));
    const auto chosen = CurrentDialogs().saveFile(this, QStringLiteral("Save As"), filters, suggested);
    if (!chosen)
        return;
    auto [path, filter] = *chosen;
    // A name without one of the three endings gets the chosen type's.
    std::optional<FigureFormat> format = FigureFormatOf(path);
    if (!format) {
        const FileType& type = kTypes[std::clamp(filter, 0, 2)];
        path += QString::fromLatin1(type.suffix);
        format = type.format;
    }
    if (const auto failure = WriteFigure(CurrentFrame(), m_font, ImageScale(), *format, path))
        CurrentDialogs().warning(this, QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), *failure));
}

PlotFrame CLomarekView::CurrentFrame() const
{
    return BuildPlotFrame(m_table, m_strMethod, m_scales, [this](std::string_view text) { return m_plot->TextWidth(text); });
}

void CLomarekView::PlacePlotControl()
{
    // The surface makes its context when it is first shown; a second set-up
    // reuses it. Its border lies outside the 350 x 350 drawing area.
    QWidget* plotControl = m_plot->parentWidget();
    plotControl->move(kPlotLeft - PlotControl::kBorder, kPlotTop - PlotControl::kBorder);
    plotControl->show();
}

void CLomarekView::InitLogFont()
{
    m_logFont = PlotLabelFontDescription();
}

void CLomarekView::RestoreSettings()
{
    InitLogFont();
    m_font = CreateLabelFont(m_logFont);
    m_plot->SetLabelFont(m_font);

    const StoredSettings stored = ReadStoredSettings();
    m_strMethod = ToMember(stored.method.value_or(QStringLiteral("linear")));
    SelectMethod(m_strMethod);
    m_strSettingFile = ToMember(stored.path.value_or(QString()));
    SetSettingFileText(ToControl(m_strSettingFile));
}

void CLomarekView::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // A path that loaded is kept as the file it named, whatever folder the
    // next start is made from.
    WriteStoredSettings(ToControl(m_strMethod),
                        ToControl(m_table.m_bTableLoaded ? m_strLoadedPath : m_strSettingFile));
}

QStringList CLomarekView::HelpFileCandidates()
{
    QStringList candidates = {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Lomarek.html"))};
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates << QDir(data).filePath(QStringLiteral("doc/lomarek/Lomarek.html"));
    candidates << QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("../share/doc/lomarek/Lomarek.html"));
    return candidates;
}

void CLomarekView::OpenHelpFile()
{
    const QStringList candidates = HelpFileCandidates();
    QString path = candidates.front();
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    const QString manual = QFileInfo(path).absoluteFilePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual))) {
        CurrentDialogs().warning(
            this, QStringLiteral("No program to open the manual was found. The manual is %1").arg(QDir::toNativeSeparators(manual)));
    }
}

void CLomarekView::OnHelpManual()
{
    OpenHelpFile();
}

void CLomarekView::OnHelpInfo()
{
    OpenHelpFile();
}

void CLomarekView::OnHelpHomepage()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHomePage)));
}

} // namespace lomarek
