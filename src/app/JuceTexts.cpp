/*
 * Keeps one list of English and Turkish text pairs and turns it into the table that JUCE's
 * translation looks in. The list is built once and shared, and the installer reads it from start
 * to end, so adding a pair is all a new text needs. A text without a pair stays in English.
 */
#include "JuceTexts.h"

namespace orvek
{

// The returned reference stays valid until the program ends, so callers need no copy.
const std::vector<std::pair<const char*, const char*>>& juceTextsInTurkish()
{
    // Built on the first call. The English side is the lookup key and must match JUCE's own
    // wording letter for letter, punctuation included.
    static const std::vector<std::pair<const char*, const char*>> texts {
        // The file dialog
        { "Open",                                   "Aç" },
        { "Save",                                   "Kaydet" },
        { "Choose",                                 "Seç" },
        { "Cancel",                                 "İptal" },
        { "New Folder",                             "Yeni Klasör" },
        { "file:",                                  "dosya:" },
        { "Go up to parent directory",              "Üst klasöre çık" },
        { "Home folder",                            "Ev klasörü" },
        { "Desktop",                                "Masaüstü" },
        { "Documents",                              "Belgeler" },
        { "Music",                                  "Müzik" },
        { "Pictures",                               "Resimler" },
        { "Hard Drive",                             "Sabit disk" },
        { "CD/DVD drive",                           "CD/DVD sürücüsü" },
        { "Please enter the name for the folder",   "Klasörün adını yazın" },
        { "Create Folder",                          "Klasör oluştur" },
        { "Couldn't create the folder!",            "Klasör oluşturulamadı!" },
        { "File already exists",                    "Dosya zaten var" },
        { "There's already a file called: FLNM",    "Bu adda bir dosya zaten var: FLNM" },
        { "Are you sure you want to overwrite it?", "Üzerine yazılsın mı?" },
        { "Overwrite",                              "Üzerine yaz" },

        // Alerts
        { "OK",                                     "Tamam" },
        { "Yes",                                    "Evet" },
        { "No",                                     "Hayır" },

        // A text box's menu (the sliders' value boxes, the dialog's name box)
        { "Cut",                                    "Kes" },
        { "Copy",                                   "Kopyala" },
        { "Paste",                                  "Yapıştır" },
        { "Delete",                                 "Sil" },
        { "Select All",                             "Tümünü seç" },
        { "Undo",                                   "Geri al" },
        { "Redo",                                   "Yinele" },

        // A combo box with no items (the output box without MIDI outputs)
        { "(no choices)",                           "(seçenek yok)" },
    };

    return texts;
}

// Replaces whatever translation table was current before.
void installJuceTexts()
{
    // JUCE reads its table from text of the form "english" = "translation", one a line.
    juce::String table ("language: Turkish\ncountries: tr\n");

    // The first pair becomes the line "Open" = "Aç". The Turkish bytes are UTF-8 and have to be
    // decoded as such, while the keys are plain ASCII. A double quote inside a text would end it
    // early, so it would need escaping.
    for (const auto& [english, turkish] : juceTextsInTurkish())
        table << "\"" << english << "\" = \"" << juce::String::fromUTF8 (turkish) << "\"\n";

    // JUCE takes ownership of the object and deletes it. The false makes the lookup respect upper
    // and lower case.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (table, false));
}

} // namespace orvek
