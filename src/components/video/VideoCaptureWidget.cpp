/*
 * Shows a VideoCapture's live picture in a widget and exposes the capture's properties and methods
 * to a host through a DispatchTable keyed by DISPID. The capture's notify callback only queues
 * OnNotice, so updates are taken, turned into a QImage over the frame's own pixels, painted, and
 * reported as the picture event on the widget's thread. UpdateWatched ties whether frames are
 * wanted to two conditions, preview on and the widget shown. paintEvent draws whatever showing()
 * decides.
 */
#include "components/video/VideoCaptureWidget.h"

#include "components/ComponentError.h"
#include "components/video/VideoDialogs.h"

#include <QMetaObject>
#include <QPainter>
#include <QRegion>
#include <algorithm>

namespace {

// The frame's own pixels, drawn as they are: no copy, no conversion.
QImage ImageOf(const FramePtr& frame) {
    if (!frame || !frame->HasPicture())
        return {};
    // The QImage points into the frame's pixels without owning them, so the caller must keep the
    // FramePtr for as long as the image. m_frame does this, and it is always assigned before
    // m_image.
    return QImage(frame->pixels, frame->width, frame->height, frame->stride, QImage::Format_RGB32);
}

} // namespace

VideoCaptureWidget::VideoCaptureWidget(VideoCapture::SourceLister lister, QWidget* parent)
    : VideoCaptureWidget(ListedVideoDevices(std::move(lister)), parent) {}

VideoCaptureWidget::VideoCaptureWidget(std::shared_ptr<IVideoDeviceProvider> devices,
                                       QWidget* parent)
    : QWidget(parent)
    , m_capture(std::move(devices)) {
    // Every branch of paintEvent covers the whole widget, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_capture.SetPreview(true);
    m_capture.SetNotify([this] {
        // Queued, so OnNotice runs later in the widget's own event loop, whatever thread raised
        // the notice.
        QMetaObject::invokeMethod(this, &VideoCaptureWidget::OnNotice, Qt::QueuedConnection);
    });

    // Each DISPID is paired with a getter (Get), a setter (Put) or a Method. Invoke routes a call
    // by both id and call kind.
    m_table.Get(17, [this] { return m_capture.Preview(); });
    // This goes through SetPreview rather than straight to the capture, so that the watched state
    // and a repaint follow.
    m_table.Put(17, [this](bool on) { SetPreview(on); });
    m_table.Method(19, [this](std::string file, int32_t maxQuality) {
        return m_capture.SaveJpeg(file, maxQuality);
    });
    m_table.Method(28, [this] { return ShowSourceDialog(); });
    m_table.Method(29, [this] { return ShowFormatDialog(); });
    m_table.Method(45, [this] { return ShowCompressionDialog(); });
    m_table.Method(34, [this] { m_capture.DisconnectDevice(); });
    m_table.Put(35, [this](bool on) { m_capture.SetFreshFrame(on); });
    m_table.Get(44, [this] { return m_capture.IsStreaming(); });
    m_table.Put(44, [this](bool on) { m_capture.SetStreaming(on); });
    m_table.Method(51, [this](int32_t reserved) {
        // Any nonzero argument, for example 1, fails without reconnecting.
        if (reserved != 0)
            throw ComponentError(ComponentError::Failed, "method 51 takes 0");
        m_capture.Reconnect();
    });
    m_table.Get(52, [this] { return m_capture.IsConnected(); });
    m_table.Put(52, [this](bool on) { m_capture.SetConnected(on); });
}

VideoCaptureWidget::~VideoCaptureWidget() {
    // No frame may be delivered to a widget that is going away.
    m_capture.DisconnectDevice();
}

Variant VideoCaptureWidget::Invoke(DispId id, CallKind kind, std::span<const Variant> args) {
    return m_table.Invoke(id, kind, args);
}

void VideoCaptureWidget::OnNotice() {
    const PictureUpdate news = m_capture.TakeUpdate();
    // Taken from every update, so a later update with lost false clears the no-signal state.
    m_lost = news.lost;
    // A picture nobody sees is neither converted nor drawn.
    if (m_capture.PictureWanted()) {
        m_frame = m_capture.Picture(news.frame);
        m_image = ImageOf(m_frame);
        update();
    } else if (news.stateChanged) {
        // Even without a new picture, showing() depends on the lost and connected state, so the
        // area is repainted.
        update();
    }
    if (news.stateChanged) {
        // The signal argument is true only when the device is not lost and the update carries a
        // frame.
        Variant args[] = {Variant::Int32(news.width), Variant::Int32(news.height),
                          Variant::Bool(!news.lost && news.frame)};
        FireEvent(kPictureEvent, args);
    }
}

void VideoCaptureWidget::SetPreview(bool on) {
    m_capture.SetPreview(on);
    UpdateWatched();
    update();
}

void VideoCaptureWidget::showEvent(QShowEvent*) {
    m_onScreen = true;
    UpdateWatched();
}

void VideoCaptureWidget::hideEvent(QHideEvent*) {
    m_onScreen = false;
    UpdateWatched();
}

void VideoCaptureWidget::UpdateWatched() {
    const bool watched = m_capture.Preview() && m_onScreen;
    // Repeated show or hide events that change nothing neither refetch nor drop the picture.
    if (watched == m_capture.PictureWanted())
        return;
    m_capture.SetPictureWanted(watched);
    if (watched) {
        ShowLatest(); // at once, even from a camera that has stopped sending
    } else {
        // The frame and the image are released together, because the image borrows the frame's
        // pixels.
        m_frame.reset();
        m_image = QImage();
    }
}

void VideoCaptureWidget::ShowLatest() {
    m_frame = m_capture.Picture(m_capture.LatestFrame());
    m_image = ImageOf(m_frame);
    update();
}

VideoCaptureWidget::Showing VideoCaptureWidget::showing() const {
    // Preview off wins over no signal. Lost or disconnected shows NoSignal even while an old image
    // is still held. No image yet shows Nothing.
    if (!m_capture.Preview())
        return Showing::Nothing;
    if (m_lost || !m_capture.IsConnected())
        return Showing::NoSignal;
    return m_image.isNull() ? Showing::Nothing : Showing::Picture;
}

void VideoCaptureWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Showing what = showing();
    if (what == Showing::Picture) {
        // For example, a 640 x 480 image in a 400 x 400 widget scales to 400 x 300 at (0, 50),
        // leaving 50-pixel black bars above and below.
        QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           size);
        // Bars beside the picture; the picture itself covers the rest.
        const QRegion bars = QRegion(rect()) - target;
        for (const QRect& bar : bars)
            painter.fillRect(bar, Qt::black);
        painter.drawImage(target, m_image);
        return;
    }
    if (what == Showing::NoSignal) {
        painter.fillRect(rect(), QColor(40, 40, 48));
        painter.setPen(QPen(QColor(200, 60, 60), 2));
        // Inset so that the 2-pixel border stays inside the widget's edges.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        // The text is a twelfth of the widget's height and at least 8 points, so a height of 240
        // gives 20.
        font.setPointSize(std::max(8, height() / 12));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No signal"));
        return;
    }
    painter.fillRect(rect(), Qt::black);
}

bool VideoCaptureWidget::ShowSourceDialog() {
    VideoSourceDialog dialog(m_capture, this);
    // exec blocks until the modal dialog closes. The result is true only on Accepted, which the
    // dialog reaches only after its Apply succeeded.
    return dialog.exec() == QDialog::Accepted;
}

bool VideoCaptureWidget::ShowFormatDialog() {
    VideoFormatDialog dialog(m_capture, this);
    return dialog.exec() == QDialog::Accepted;
}

bool VideoCaptureWidget::ShowCompressionDialog() {
    VideoCompressionDialog dialog(m_capture, this);
    return dialog.exec() == QDialog::Accepted;
}
