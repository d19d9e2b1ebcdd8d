/*
 * Builds the Setup dialog from a fixed control template and acts as the view for SetupDialogLogic.
 * DoModal loads the settings, lets the logic fill the controls, then runs the dialog. OK and
 * Browse go to the logic, which reads the edited text back through the view methods and closes the
 * dialog through EndDialog. Text crosses between std::string in the local 8-bit encoding and
 * QString.
 */
#include "settings/CSetupDlg.h"

#include "app/HelpKey.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Passing the size converts the whole string, not just the part before a first zero byte.
QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToLocal(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

} // namespace

// Members are built in declaration order, so m_settings exists before m_logic takes a reference to
// it. m_controls is also ready before BuildTemplate fills it.
CSetupDlg::CSetupDlg(QWidget* parent, VideoDriverNumbers& values, IMessageBoxes& boxes,
                     IFileChooser& chooser, std::string folder)
    : QDialog(parent)
    , m_settings(values, std::move(folder))
    , m_logic(m_settings, boxes, chooser, *this) {
    BuildTemplate();
}

// Template 131, in the order of creation, which is also the tab order.
namespace {

// The static template is built on the first call and the same object is returned afterwards;
// positions are in template units.
const DialogTemplate& SetupDialogTemplate() {
    using C = CSetupDlg;
    // The enabled and visible flags are inverted into disabled and hidden; every edit box is a tab
    // stop of height 14.
    const auto edit = [](int id, int left, int top, int width, bool enabled = true,
                         bool visible = true) {
        return ControlTemplate{.id = id,
                               .kind = ControlKind::EditBox,
                               .left = left,
                               .top = top,
                               .width = width,
                               .height = 14,
                               .tabStop = true,
                               .disabled = !enabled,
                               .hidden = !visible};
    };
    const auto button = [](int id, const char* caption, int left, int top, int width,
                           bool isDefault = false) {
        return ControlTemplate{.id = id,
                               .kind = ControlKind::PushButton,
                               .caption = caption,
                               .left = left,
                               .top = top,
                               .width = width,
                               .height = 14,
                               .tabStop = true,
                               .defaultButton = isDefault};
    };
    // All labels share kStaticId, which is why Control cannot find them.
    const auto label = [](const char* caption, int left, int top, int width, int height) {
        return ControlTemplate{.id = ControlTemplate::kStaticId,
                               .kind = ControlKind::StaticText,
                               .caption = caption,
                               .left = left,
                               .top = top,
                               .width = width,
                               .height = height};
    };
    // The skin file box is both disabled and hidden, and the account, code, login and password
    // boxes are disabled. That leaves the image file and the refresh minutes as the only editable
    // boxes; OK is the default button.
    static const DialogTemplate t{C::kTemplateId,
                                  "Corvalen Setup",
                                  208,
                                  149,
                                  "MS Sans Serif",
                                  8,
                                  {
                                      edit(C::IDC_ACCOUNT_ID, 7, 113, 98, false),
                                      edit(C::IDC_REG_CODE, 120, 114, 78, false),
                                      edit(C::IDC_SKIN_FILE, 165, 74, 26, false, false),
                                      edit(C::IDC_IMAGE_FILE, 7, 73, 119),
                                      button(C::IDC_CANCEL, "Cancel", 148, 15, 50),
                                      edit(C::IDC_REFRESH, 73, 41, 39),
                                      label("Image File", 7, 62, 44, 8),
                                      button(C::IDC_BROWSE, "Browse", 132, 73, 29),
                                      button(C::IDC_OK, "OK", 148, 0, 50, true),
                                      label("Refresh Minutes", 7, 44, 59, 8),
                                      edit(C::IDC_LOGIN, 7, 16, 76, false),
                                      label("Login", 7, 4, 30, 10),
                                      edit(C::IDC_PASSWORD, 94, 16, 41, false),
                                  }};
    return t;
}

} // namespace

void CSetupDlg::BuildTemplate() {
    // Asks only for a title bar, a system menu and a close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    m_controls.Build(SetupDialogTemplate());
    // qobject_cast yields null for a widget of another kind; the template makes each id used here
    // an edit box or a push button.
    const auto edit = [this](int id) { return qobject_cast<QLineEdit*>(Control(id)); };
    const auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
    m_accountId = edit(IDC_ACCOUNT_ID);
    m_regCode = edit(IDC_REG_CODE);
    m_skinFile = edit(IDC_SKIN_FILE);
    m_imageFile = edit(IDC_IMAGE_FILE);
    m_refresh = edit(IDC_REFRESH);
    // The pattern accepts only digits, and the empty text as well, so RefreshText can return "".
    m_refresh->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_refresh));
    m_login = edit(IDC_LOGIN);
    m_password = edit(IDC_PASSWORD);
    connect(button(IDC_OK), &QPushButton::clicked, this, &CSetupDlg::accept);
    connect(button(IDC_CANCEL), &QPushButton::clicked, this, &CSetupDlg::reject);
    connect(button(IDC_BROWSE), &QPushButton::clicked, this, &CSetupDlg::OnBrowse);
}

int CSetupDlg::DoModal() {
    m_settings.LoadSettings();
    // The settings must be loaded before the logic fills the controls; a FileError from
    // LoadSettings leaves before exec.
    m_logic.PutIntoControls();
    // The first enabled, visible tab stop.
    m_imageFile->setFocus();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

int CSetupDlg::RunSettingsCommand(QWidget* parent, IStatusLine& status, VideoDriverNumbers& values,
                                  IMessageBoxes& boxes, IFileChooser& chooser,
                                  const std::string& folder, std::function<void(int)> contextHelp) {
    status.ShowStatus("Setup Dialog...");
    // The dialog lives only for this call.
    CSetupDlg dialog(parent, values, boxes, chooser, folder);
    dialog.SetContextHelp(std::move(contextHelp));
    return dialog.DoModal();
}

void CSetupDlg::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed even when no help callback is set.
    if (IsHelpKey(*event)) {
        if (m_contextHelp)
            m_contextHelp(kTemplateId);
        return;
    }
    QDialog::keyPressEvent(event);
}

QWidget* CSetupDlg::Control(int id) const {
    return m_controls.Widget(id);
}

// QDialog::accept is not called, so the dialog stays open unless the logic ends it through
// EndDialog.
void CSetupDlg::accept() {
    m_logic.OnOK();
}

void CSetupDlg::OnBrowse() {
    m_logic.OnBrowse();
}

void CSetupDlg::ShowTexts(const SetupControlTexts& t) {
    m_imageFile->setText(FromLocal(t.imageFile));
    m_skinFile->setText(FromLocal(t.skinFile));
    m_accountId->setText(FromLocal(t.accountId));
    m_regCode->setText(FromLocal(t.regCode));
    m_login->setText(FromLocal(t.login));
    m_password->setText(FromLocal(t.password));
    m_refresh->setText(FromLocal(t.refreshMinutes));
}

// setText clears the modified flag, so only the user's own edits since the controls were filled
// count.
std::optional<std::string> CSetupDlg::EditedImageFile() const {
    if (!m_imageFile->isModified())
        return std::nullopt;
    return ToLocal(m_imageFile->text());
}

std::string CSetupDlg::RefreshText() const {
    return ToLocal(m_refresh->text());
}

void CSetupDlg::FocusRefreshBox() {
    m_refresh->setFocus();
    // Selecting all makes the next key typed replace the whole value.
    m_refresh->selectAll();
}

void CSetupDlg::EndDialog(int result) {
    // Any result other than IDOK ends the dialog as rejected, which DoModal reports as IDCANCEL.
    done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}
