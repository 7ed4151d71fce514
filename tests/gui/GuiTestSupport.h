#pragma once
// Helpers for widget tests: the application object, keys, and answers to modal windows.

#include <cstdlib>
#include <functional>
#include <memory>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace guitest {

// The one QApplication of the test program (offscreen unless a platform is set). It lives to
// the end of the process: destroying it among the static destructors would outlive Qt's own.
inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = nullptr;
    if (!instance) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        instance = new QApplication(argc, argv);
    }
    return *instance;
}

// A key press and release delivered to a widget as the person's keyboard would.
inline void key(QWidget* target, int code, const QString& text = QString(), Qt::KeyboardModifiers mods = {})
{
    QKeyEvent press(QEvent::KeyPress, code, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, mods, text);
    QApplication::sendEvent(target, &release);
}

// Types text key by key.
inline void type(QWidget* target, const QString& text)
{
    for (QChar c : text)
        key(target, c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode()), QString(c));
}

// Types a name into a file dialog as the person would. selectFile leaves the name box alone while
// it has the focus, as it may have once the dialog is up: the dialog would then take its folder
// for the name and stay open.
inline void chooseName(QFileDialog* dialog, const QString& path)
{
    if (QWidget* focus = dialog->focusWidget())
        focus->clearFocus();
    dialog->selectFile(path);
}

// Answers the next modal window of type T once it is up (or every one, when repeating): checked
// every few milliseconds for as long as the watch lives, and never for ever — a window that is
// still waiting after a bounded number of idle checks is closed.
class ModalWatch {
public:
    template <class T>
    static std::unique_ptr<ModalWatch> of(std::function<void(T*)> answer, bool repeat)
    {
        std::unique_ptr<ModalWatch> watch(new ModalWatch);
        ModalWatch* self = watch.get();
        QObject::connect(&self->timer_, &QTimer::timeout, [self, answer, repeat] {
            if (T* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
                if (!repeat)
                    self->timer_.stop();
                self->tries_ = 0;
                ++self->answered_;
                answer(w);
                return;
            }
            if (++self->tries_ > 4000) {
                self->timer_.stop();
                if (!repeat)
                    if (QWidget* open = QApplication::activeModalWidget())
                        open->close();
            }
        });
        self->timer_.start(5);
        return watch;
    }
    bool ran() const { return answered_ > 0; }
    int answered() const { return answered_; }

private:
    ModalWatch() = default;
    QTimer timer_;
    int answered_ = 0;
    int tries_ = 0;
};

template <class T>
[[nodiscard]] std::unique_ptr<ModalWatch> whenModal(std::function<void(T*)> answer)
{
    return ModalWatch::of<T>(std::move(answer), false);
}

// Answers every modal window of type T that comes up while the watch lives.
template <class T>
[[nodiscard]] std::unique_ptr<ModalWatch> whenEveryModal(std::function<void(T*)> answer)
{
    return ModalWatch::of<T>(std::move(answer), true);
}

} // namespace guitest
