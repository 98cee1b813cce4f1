// The message of the error an action raises, for asserting what the error box would show.
#pragma once

#include "Errors.h"

#include <string>

template <typename F>
std::string MessageOf(F Action) {
    try {
        Action();
    } catch (const Exception& error) {
        return error.Message();
    }
    return "no error";
}
