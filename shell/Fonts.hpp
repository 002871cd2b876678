// The font of the words a child reads: flash cards, doors, gears, bingo cells, windows, letter
// pieces, matching cards and the settings list. content/fonts/fontmap.txt maps the name to Andika,
// a face made for beginning readers (school letter forms: a single-storey a, Cyrillic т and д
// as a child learns to write them); scripts it lacks fall back to the table's face per script.
// Titles, captions and decoration keep their own, more playful faces.
#pragma once

inline constexpr const char* kWordFont = "Lumirrow Words";
