// The screen texts the end-to-end tests look for, as the programs show them
// (the Latin "p" standing for the Cyrillic er is part of them).
#pragma once

#include <string_view>

namespace e2e::texts {

// Holds the expected screen texts as UTF-8 constants, to be compared with what the terminal shows.
// A Latin letter and its Cyrillic lookalike differ in bytes, so retyping a text on one keyboard
// layout can break the match without any visible change. The blanks count too: the three launcher
// entries are each padded to 34 cells.
inline constexpr std::string_view LAUNCHER_FIRST_COURSE = "  НАЧАЛЬНОЕ ОСВОЕНИЕ КЛАВИАТУРЫ   ";
inline constexpr std::string_view LAUNCHER_SECOND_COURSE = " СОВЕРШЕНСТВОВАНИЕ ТЕХНИКИ ПЕЧАТИ ";
inline constexpr std::string_view LAUNCHER_EXIT = "              ВЫХОД               ";
inline constexpr std::string_view UD6_RUSSIAN_LETTERS = "1  -Русский шpифт";
// The c in the first word is Latin as well as the p in the second.
inline constexpr std::string_view UD6_LATIN_LETTERS = "2  -Латинcкий шpифт";
inline constexpr std::string_view UD6_RUSSIAN_NOTICE = "ВЫ БУДЕТЕ РАБОТАТЬ С РУССКИМИ БУКВАМИ";
inline constexpr std::string_view UD6_MENU_TITLE = "Пpогpамма включает девять упpажнений:";
inline constexpr std::string_view UD6_EXERCISE_2 = "2  - Освоение зон указательных пальцев";
inline constexpr std::string_view UD6_EXIT = "     Выход";
inline constexpr std::string_view UD6_EXERCISE_2_FIRST_LINE =
    "Выполняя это упpажнение, Вы получите навык";
inline constexpr std::string_view UD6_FOURTH_ERROR = "БУДЬТЕ ВНИМАТЕЛЬНЕЙ, ПОПРОБУЙТЕ ЕЩЕ РАЗ!";
inline constexpr std::string_view UD6_FORGOTTEN_BLANK = "НЕ ЗАБЫВАЙТЕ ПЕЧАТАТЬ ПРОБЕЛ";
inline constexpr std::string_view UD6_RESERVE_LABEL = "ЗАПАС";
inline constexpr std::string_view PRESS_SPACE = "НАЖМИТЕ ПРОБЕЛ";
// This entry and the two after it are padded to the same 29 cells.
inline constexpr std::string_view VELTA8_EXERCISES = "    Выполнение упpажнений    ";
inline constexpr std::string_view VELTA8_SPEED_TEST = " Опpеделение скоpости печати ";
inline constexpr std::string_view VELTA8_MAIN_EXIT = "            Выход            ";
inline constexpr std::string_view VELTA8_EXERCISE_1 =
    "  1. Отpаботка кpиптогpамм гласных букв                  ";
inline constexpr std::string_view VELTA8_EXERCISE_EXIT =
    "     Выход                                               ";
inline constexpr std::string_view VELTA8_SPEED_TITLE = "ОПРЕДЕЛЕНИЕ СКОРОСТИ ПЕЧАТИ";
inline constexpr std::string_view VELTA8_SPEED_PROMPT = "Нажмите пpобел и сpазу же набиpайте текст";
// A printf pattern, not literal screen text: the number has to be filled in before searching, so
// 120 gives "Ваша скоpость: 120 знак/мин". The next constant works the same way.
inline constexpr std::string_view VELTA8_SPEED_RESULT = "Ваша скоpость: %d знак/мин";
inline constexpr std::string_view VELTA8_ERROR_RESULT = "Вы сделали %d ошибок";

}  // namespace e2e::texts
