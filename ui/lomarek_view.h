#pragma once

#include <QFont>
#include <QWidget>

#include <string>

#include "lomarek/axis_scaling.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/label_font.h"
#include "lomarek/plot_frame.h"
#include "lomarek/table_check.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lomarek {

class PlotSurface;
class ValueBox;

// The form: the setting-file path, the method, the two value lists, the
// convert buttons and the plot. It owns the table, the four control texts
// and the plot scales for the life of the window.
class CLomarekView final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kHomePage = "https://www.tessavine.example/lomarek/";

    explicit CLomarekView(QWidget* parent = nullptr);
    ~CLomarekView() override;

    // Pushes the texts, fits the frame, sets up the plot and restores the
    // stored method and path, which loads the table.
    void OnInitialUpdate();

    // true: control texts into the members; false: members into the controls.
    void UpdateData(bool saveAndValidate);

    void OnEnUpdateSettingFile();
    void OnCbnSelchangeMethod();
    void OnBnClickedDepthToAge();
    void OnBnClickedAgeToDepth();
    void OnBnClickedBrowse();
    void OnHelpManual();
    void OnHelpHomepage();
    void OnHelpInfo();
    // The warning sign at the end of the path box (a click, Alt+W, or Enter
    // on it): the findings of the loaded table, as lomarek-convert --check
    // lists them.
    void OnShowTableFindings();
    // The plot's context menu: a PNG of the plot on the clipboard, or the
    // plot saved as PNG, SVG or PDF.
    void OnCopyImage();
    void OnSaveImage();
    // Stores the method and path; runs once.
    void OnDestroy();

    const DepthAgeTable& table() const { return m_table; }
    const std::string& methodText() const { return m_strMethod; }
    const std::string& agesText() const { return m_strAges; }
    PlotSurface* plot() const { return m_plot; }
    // The frame that the plot draws from the current state.
    PlotFrame CurrentFrame() const;

    // Takes a file dropped on any part of the form as the setting file.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Where the help manual is looked for, in order.
    static QStringList HelpFileCandidates();

private:
    // Loads the path box's file with the whole check, whose findings become
    // the path box's tooltip; true when the table loaded.
    bool LoadAndCheckSettingFile();
    void UpdatePlotScales();
    // Asks the surface for a repaint, and allows copy and save when a table
    // is loaded.
    void RequestPlotRepaint();
    // Puts the plot control at its place on the form and shows it; the
    // surface sets up OpenGL when it is first shown.
    void PlacePlotControl();
    void InitLogFont();
    void RestoreSettings();
    void OpenHelpFile();
    // Sets the path box's text; the path-edited handler runs once, also when
    // the text does not change.
    void SetSettingFileText(const QString& text);
    void RunConvertCommand(const std::vector<double>& X, const std::vector<double>& Y, const std::string& input,
                           std::string& output);
    void Convert(const std::vector<double>& X, const std::vector<double>& Y, const std::string& input,
                 std::string& output);
    void SelectMethod(const std::string& method);
    // The tooltip, the warning sign and the plot's description for what a
    // load found.
    void ShowTableState(const TableCheck& check);
    // Why no table is loaded, for the message of a convert command.
    QString LoadFailureText() const;
    // A dropped or chosen file name that the path box can hold whole; one
    // with a line break is refused with a message.
    bool AcceptsFileName(const QString& path);
    double ImageScale() const;

    PlotSurface* m_plot;
    DepthAgeTable m_table;
    std::string m_strSettingFile;
    std::string m_strAges;
    std::string m_strDepths;
    std::string m_strMethod;
    QLineEdit* m_editSettingFile;
    ValueBox* m_editAges;
    ValueBox* m_editDepths;
    QComboBox* m_comboMethod;
    QPushButton* m_buttonBrowse;
    QToolButton* m_buttonWarnings;
    QPushButton* m_buttonDepthToAge;
    QPushButton* m_buttonAgeToDepth;
    QAction* m_actionCopyImage;
    QAction* m_actionSaveImage;
    PlotScales m_scales;
    QFont m_font;
    LabelFontDescription m_logFont;
    LoadResult m_tableLoad;
    std::size_t m_tableWarnings = 0;
    // The path of the loaded table from any folder: the path box's text
    // made absolute when it loaded.
    std::string m_strLoadedPath;
    bool m_destroyed = false;
};

} // namespace lomarek
