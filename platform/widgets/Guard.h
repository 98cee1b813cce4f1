// The one guard around every handler that Qt calls: an error a handler
// throws is shown in the error box and the program goes on.
#pragma once

#include "ErrorBox.h"
#include "Errors.h"

#include <QObject>
#include <exception>
#include <utility>

template <typename Handler>
void Guarded(Handler&& Run) {
    try {
        std::forward<Handler>(Run)();
    } catch (const Exception& error) {
        ShowErrorBox(QString::fromStdString(error.Message()));
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromStdString(error.what()));
    }
}

// Connects Signal of Sender to a guarded call of Handler on Receiver, with
// Sender as the handler's one argument.
template <typename Sender, typename Signal, typename Receiver, typename Arg>
QMetaObject::Connection ConnectGuarded(Sender* From, Signal Sig, Receiver* To,
                                       void (Receiver::*Handler)(Arg)) {
    return QObject::connect(From, Sig, To,
                            [From, To, Handler] { Guarded([&] { (To->*Handler)(From); }); });
}
