/*
 * Modal dialogs that change a VideoCapture. A base class builds the shared frame of content, an
 * error label and OK/Cancel buttons, and each derived dialog supplies its content and an Apply
 * step. OK runs Apply; a ComponentError keeps the dialog open with the error's text shown, so
 * Accepted means the change took. The source dialog switches devices or sets picture controls, the
 * format dialog picks a mode, and the compression dialog sets JPEG quality.
 */
#include "components/video/VideoDialogs.h"

#include "components/ComponentError.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

VideoDeviceDialog::VideoDeviceDialog(VideoCapture& capture, const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_capture(capture) {
    setWindowTitle(title);
    setModal(true);
}

// Each derived constructor calls this last, after building its content. It creates the layout and
// m_error, which accept and errorText rely on.
void VideoDeviceDialog::Finish(QWidget* content) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content);
    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText); // a device's own error text
    m_error->setWordWrap(true);
    m_error->setStyleSheet("color: #b00020");
    m_error->hide();
    layout->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void VideoDeviceDialog::accept() {
    try {
        Apply();
    } catch (const ComponentError& e) {
        m_error->setText(QString::fromLocal8Bit(e.what()));
        m_error->show();
        // Returning without QDialog::accept keeps the dialog open for another try.
        return;
    }
    QDialog::accept();
}

QString VideoDeviceDialog::errorText() const {
    return m_error->text();
}

VideoSourceDialog::VideoSourceDialog(VideoCapture& capture, QWidget* parent)
    : VideoDeviceDialog(capture, tr("Video Source"), parent) {
    auto* content = new QWidget(this);
    auto* form = new QFormLayout(content);
    m_devices = new QComboBox(content);
    for (const VideoSource& source : capture.Sources())
        m_devices->addItem(QString::fromLocal8Bit(source.name));
    // Preselects the current device when connected, otherwise the first entry.
    m_devices->setCurrentIndex(capture.IsConnected() ? capture.deviceIndex() : 0);
    form->addRow(tr("Device:"), m_devices);

    // Controls are read only from a connected device. Otherwise the list stays empty and the
    // no-controls note is shown.
    if (capture.IsConnected())
        m_controls = capture.Controls();
    for (const PictureControl& control : m_controls) {
        auto* slider = new QSlider(Qt::Horizontal, content);
        slider->setRange(control.minimum, control.maximum);
        slider->setValue(control.value);
        form->addRow(QString::fromLocal8Bit(control.name) + ":", slider);
        // m_sliders matches m_controls index by index, which Apply relies on.
        m_sliders.push_back(slider);
    }
    if (m_controls.empty())
        form->addRow(new QLabel(tr("This device has no picture controls."), content));
    Finish(content);
}

void VideoSourceDialog::Apply() {
    const int chosen = m_devices->currentIndex();
    // A device change takes precedence: when disconnected, or when another entry is chosen, this
    // connects and returns, and any moved sliders are ignored.
    if (!m_capture.IsConnected() || chosen != m_capture.deviceIndex()) {
        // The controls belonged to the previous device, so they are left alone.
        const bool wasConnected = m_capture.IsConnected();
        const int previous = m_capture.deviceIndex();
        try {
            m_capture.ConnectDevice(chosen);
        } catch (const ComponentError&) {
            // Keep the picture the user had rather than none at all.
            if (wasConnected) {
                try {
                    // A failure here is swallowed so that the first error is the one rethrown and
                    // shown.
                    m_capture.ConnectDevice(previous);
                } catch (const ComponentError&) {
                }
            }
            throw;
        }
        return;
    }
    // Only controls whose slider moved are sent, by name.
    for (size_t i = 0; i < m_controls.size(); ++i) {
        if (m_sliders[i]->value() != m_controls[i].value)
            m_capture.SetControl(m_controls[i].name, m_sliders[i]->value());
    }
}

VideoFormatDialog::VideoFormatDialog(VideoCapture& capture, QWidget* parent)
    : VideoDeviceDialog(capture, tr("Video Format"), parent) {
    auto* content = new QWidget(this);
    auto* form = new QFormLayout(content);
    m_modes = new QComboBox(content);
    if (capture.IsConnected()) {
        for (const VideoMode& mode : capture.source().modes)
            m_modes->addItem(QString::fromLocal8Bit(mode.Describe()));
        // Items were added in the order of the source's modes, so the mode index is also the combo
        // box index.
        m_modes->setCurrentIndex(capture.mode());
    }
    // With no items the box is disabled and its index is -1, which Apply skips.
    m_modes->setEnabled(m_modes->count() > 0);
    form->addRow(tr("Frame size and rate:"), m_modes);
    if (!capture.IsConnected())
        form->addRow(new QLabel(tr("No video device is connected."), content));
    Finish(content);
}

void VideoFormatDialog::Apply() {
    const int chosen = m_modes->currentIndex();
    // Reapplying the current mode is skipped.
    if (chosen >= 0 && chosen != m_capture.mode())
        m_capture.SetMode(chosen);
}

VideoCompressionDialog::VideoCompressionDialog(VideoCapture& capture, QWidget* parent)
    : VideoDeviceDialog(capture, tr("Video Compression"), parent) {
    auto* content = new QWidget(this);
    auto* form = new QFormLayout(content);
    auto* slider = new QSlider(Qt::Horizontal, content);
    m_quality = new QSpinBox(content);
    slider->setRange(1, 100);
    m_quality->setRange(1, 100);
    m_quality->setSuffix(" %");
    m_quality->setValue(capture.quality());
    slider->setValue(capture.quality());
    connect(slider, &QSlider::valueChanged, m_quality, &QSpinBox::setValue);
    // Each control follows the other. setValue with an unchanged value emits nothing, so the two
    // do not loop.
    connect(m_quality, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    auto* row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(m_quality);
    form->addRow(tr("JPEG quality:"), row);
    form->addRow(new QLabel(tr("Higher quality gives larger files."), content));
    Finish(content);
}

void VideoCompressionDialog::Apply() {
    // The quality is set even when it did not change.
    m_capture.SetQuality(m_quality->value());
}
