// Helpers of the dialog tests: a main that makes the QApplication, and a watcher that acts on a
// window when it shows, so that a test can answer a modal dialog from inside its own event loop.
#pragma once

#include "CrossThreadPost.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#define KIVORA_QT_TEST_MAIN()                                                                                          \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        ::testing::InitGoogleTest(&argc, argv);                                                                        \
        return RUN_ALL_TESTS();                                                                                        \
    }

// While it lives, runs action on every window of type T that shows, once the show has been
// handled (queued), and counts the windows it saw.
template <class T>
class WhenShown : public QObject {
public:
    explicit WhenShown(std::function<void(T*)> action = {}) : action_(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~WhenShown() override { qApp->removeEventFilter(this); }

    int Count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees every event of the program before its receiver does, also those that
        // worker threads posted: it takes them over first, as the receivers do.
        KxTakeEvent(event);
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow())
                GrabForReview(widget);
            if (T* window = qobject_cast<T*>(widget); window && widget->isWindow()) {
                ++count_;
                if (action_) {
                    QPointer<T> guard(window);
                    QMetaObject::invokeMethod(
                        this,
                        [this, guard] {
                            if (guard)
                                action_(guard.data());
                        },
                        Qt::QueuedConnection);
                }
            }
        }
        return false;
    }

private:
    // With KIVORA_TEST_GRAB_DIR set, every window that shows while a watcher lives is saved there
    // as a picture once it has been laid out, for looking over the windows as the tests fill them.
    void GrabForReview(QWidget* window)
    {
        static const QString dir = QString::fromLocal8Bit(qgetenv("KIVORA_TEST_GRAB_DIR"));
        if (dir.isEmpty())
            return;
        static int shots = 0;
        const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()
                                                     ? ::testing::UnitTest::GetInstance()->current_test_info()->name()
                                                     : "");
        const QString name =
            QStringLiteral("%1/%2-%3-%4.png")
                .arg(dir, QString::number(++shots), QLatin1String(window->metaObject()->className()), test.left(60));
        QPointer<QWidget> guard(window);
        QMetaObject::invokeMethod(
            qApp,
            [guard, name] {
                if (guard && guard->isVisible())
                    guard->grab().save(name);
            },
            Qt::QueuedConnection);
    }

    std::function<void(T*)> action_;
    int count_ = 0;
};
