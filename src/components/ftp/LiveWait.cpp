#include "components/ftp/LiveWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

LiveWait::CloseRequestTest& CloseRequests() {
    static LiveWait::CloseRequestTest test;
    return test;
}

enum class Input { None, Held, Dropped };

Input KindOf(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
        return Input::Held;
    case QEvent::MouseMove:
    case QEvent::TabletMove:
        return Input::Dropped; // a move means nothing once it is late
    default:
        return Input::None;
    }
}

} // namespace

// Holds user input back while a call waits (as a loop that excludes user
// input would), but looks at it first, so a close request gets through.
class LiveWait::InputHold : public QObject {
public:
    explicit InputHold(std::function<void()> cancel)
        : m_cancel(std::move(cancel)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHold() override {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto& [receiver, event] : m_held)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
    }

    bool eventFilter(QObject* receiver, QEvent* event) override {
        const CloseRequestTest& closing = CloseRequests();
        if (closing && closing(receiver, event)) {
            if (m_cancel && !m_cancelled)
                m_cancel();
            m_cancelled = true;
            return false;
        }
        switch (KindOf(event->type())) {
        case Input::None:
            return false;
        case Input::Held:
            m_held.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
            return true;
        case Input::Dropped:
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_cancel;
    bool m_cancelled = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

void LiveWait::SetCloseRequestTest(CloseRequestTest test) {
    CloseRequests() = std::move(test);
}

LiveWait::~LiveWait() {
    if (!m_worker.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void LiveWait::Serve() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_job; });
        if (!m_job)
            return; // stopping, and nothing left to do
        const std::function<void()>* job = m_job;
        m_job = nullptr;
        lock.unlock();
        (*job)(); // raises nothing: the job keeps what it raised
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

void LiveWait::WaitUntilDone() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_running; });
}

void LiveWait::Run(const std::function<void(const Post&)>& work,
                   const std::function<void()>& cancel) {
    if (!QCoreApplication::instance() || QThread::currentThread() != m_context->thread()) {
        work([](std::function<void()> f) { f(); });
        return;
    }
    // The calling thread's own flag: a function posted by the work can run
    // after the worker has finished but before this call has returned.
    if (m_waiting)
        throw std::logic_error("LiveWait::Run while another call waits");
    struct Waiting {
        bool& flag;
        explicit Waiting(bool& f)
            : flag(f) {
            flag = true;
        }
        ~Waiting() { flag = false; }
    } waitingFlag(m_waiting);

    QEventLoop loop;
    std::exception_ptr error;
    QObject* context = m_context;
    const Post post = [context](std::function<void()> f) {
        QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
    };
    // The loop can end early (QCoreApplication::exit ends every loop), so the
    // worker's last word must not reach a loop that is gone.
    QPointer<QEventLoop> waiting(&loop);
    const std::function<void()> job = [&, waiting] {
        try {
            work(post);
        } catch (...) {
            error = std::current_exception();
        }
        // Posted after every notification of the work, so they all run first.
        QMetaObject::invokeMethod(
            context,
            [waiting] {
                if (waiting)
                    waiting->quit();
            },
            Qt::QueuedConnection);
    };

    {
        std::lock_guard lock(m_mutex);
        m_job = &job;
        m_running = true;
    }
    if (!m_worker.joinable())
        m_worker = std::thread([this] { Serve(); });
    else
        m_changed.notify_all();

    // The job refers to this frame: whatever ends the wait, it must be over
    // before the frame goes.
    {
        struct Finish {
            LiveWait* self;
            ~Finish() { self->WaitUntilDone(); }
        } finish{this};
        InputHold hold(cancel);
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
}
