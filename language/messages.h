#pragma once
// The numbered German texts that the program's own code shows in message
// boxes, titles and default names. Other parts ask for them by name.

#include <cstdint>

// The catalogue's numbers. Unscoped so that a name passes wherever a number
// is taken; the numbers themselves order the rows RegisterMessages adds.
enum TMessageId : int32_t {
    msgRestartProgram = 2, // after a language change
    msgTranslateTitle = 3,
    msgDeleteCategoryQuestion = 10, // the category's name follows, in quotes
    msgDeleteCategoryTitle = 11,
    msgSaveChangesQuestion = 12,
    msgSaveTitle = 13,
    msgNewProductName = 20,
    msgPrintFormTitle = 21,
    msgUntitledName = 24,
    msgOpenTestFileQuestion = 27,
    msgOpenTestFileTitle = 28,
    msgSearchTitle = 29,
    msgSearchAgainQuestion = 30,
    msgDeleteRowQuestion = 31,
    msgTestFileName = 32,
};

struct TMessage {
    int32_t number;
    const char16_t *text; // German, exactly as shown, trailing spaces included
};

// The catalogue in ascending number order, and its length.
const TMessage *Messages();
int MessageCount();

// The German text of message N, or nullptr when the catalogue does not hold N.
const char16_t *MessageText(int32_t n);
