/*
 * Answers translation requests by looking words up in a small constant glossary. The handler
 * checks the parameters, splits the language pair and passes the text to translate, which turns
 * both languages into glossary columns and lets the word replacement run once or twice. Detection,
 * lookup and replacement all share the glossary and its column numbers, so the column order ties
 * them together. Special characters are turned into references last, just before the text goes
 * into the JSON reply.
 */
#include "TranslationEndpoints.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "AsciiCase.h"
#include "Router.h"

namespace veltrin::service {
namespace {

// English words and their translations, in the order of kLanguages.
const std::vector<std::string> kLanguages = {"de", "fr", "es", "it", "ja"};
// A glossary column, not an index into kLanguages: "ja" is at index 4 there, and English takes
// column 0, hence 5. Reordering the languages means changing this too.
constexpr int kJapanese = 5;
// Each row needs the English word and then one entry for each of kLanguages. An empty entry is
// skipped in lookups and gives no text as a target. Row order matters where a word occurs twice:
// German "danke" finds "thanks", the earlier row.
const std::vector<std::vector<std::string>> kGlossary = {
    {"hello", "hallo", "bonjour", "hola", "ciao", "こんにちは"},
    {"good", "gut", "bon", "bueno", "buono", "良い"},
    {"morning", "Morgen", "matin", "mañana", "mattina", "朝"},
    {"night", "Nacht", "nuit", "noche", "notte", "夜"},
    {"day", "Tag", "jour", "día", "giorno", "日"},
    {"today", "heute", "aujourd'hui", "hoy", "oggi", "今日"},
    {"tomorrow", "morgen", "demain", "mañana", "domani", "明日"},
    {"thanks", "danke", "merci", "gracias", "grazie", "ありがとう"},
    {"thank", "danke", "merci", "gracias", "grazie", "ありがとう"},
    {"yes", "ja", "oui", "sí", "sì", "はい"},
    {"no", "nein", "non", "no", "no", "いいえ"},
    {"and", "und", "et", "y", "e", "と"},
    {"the", "die", "le", "el", "il", ""},
    {"is", "ist", "est", "es", "è", "です"},
    {"world", "Welt", "monde", "mundo", "mondo", "世界"},
    {"friend", "Freund", "ami", "amigo", "amico", "友達"},
    {"friends", "Freunde", "amis", "amigos", "amici", "友達"},
    {"coffee", "Kaffee", "café", "café", "caffè", "コーヒー"},
    {"photo", "Foto", "photo", "foto", "foto", "写真"},
    {"new", "neu", "nouveau", "nuevo", "nuovo", "新しい"},
    {"love", "Liebe", "amour", "amor", "amore", "愛"},
    {"city", "Stadt", "ville", "ciudad", "città", "都市"},
    {"weather", "Wetter", "temps", "tiempo", "tempo", "天気"},
    {"beautiful", "schön", "beau", "hermoso", "bello", "美しい"},
    {"what", "was", "quoi", "qué", "che", "何"},
    {"with", "mit", "avec", "con", "con", "と一緒に"},
    {"i", "ich", "je", "yo", "io", "私"},
    {"you", "du", "tu", "tú", "tu", "あなた"},
    {"we", "wir", "nous", "nosotros", "noi", "私たち"},
};

// Cuts at the first "-" or "_", so "de-AT" gives "de"; with neither, the whole code is kept.
std::string baseLanguage(const std::string& code) {
  return asciiLowercase(code.substr(0, code.find_first_of("-_")));
}

// Column of a language in the glossary: 0 English, 1.. the others; -1 when not offered.
int columnOf(const std::string& language) {
  if (language == "en") return 0;
  auto it = std::find(kLanguages.begin(), kLanguages.end(), language);
  // The + 1 leaves column 0 to English: "de" at index 0 becomes 1.
  return it == kLanguages.end() ? -1 : static_cast<int>(it - kLanguages.begin()) + 1;
}

// Bytes from 0x80 up count as word bytes so that "schön" stays one word in UTF-8, and the
// apostrophe does the same for "aujourd'hui".
bool isWordByte(unsigned char c) { return std::isalpha(c) || c >= 0x80 || c == '\''; }

// The glossary word of column `from` that `word` is, as its row; -1 when none.
int rowOf(const std::string& word, int from) {
  std::string lower = asciiLowercase(word);
  for (size_t row = 0; row < kGlossary.size(); ++row) {
    // Both sides are lowercased and the first hit wins: German "morgen" finds the row of
    // "morning", which stands before "tomorrow".
    if (!kGlossary[row][static_cast<size_t>(from)].empty() && asciiLowercase(kGlossary[row][static_cast<size_t>(from)]) == lower) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

// Counts for each column how many words of the text it knows; the highest count wins. A text
// without kana, ideographs or known words comes out as English.
std::string detect(const std::string& text) {
  // Kana or CJK ideographs (three-byte sequences starting E3 to E9) mean Japanese here.
  for (unsigned char c : text) {
    // In valid UTF-8 these values occur only as lead bytes, since continuation bytes end at BF, so
    // each byte can be tested without decoding.
    if (c >= 0xE3 && c <= 0xE9) return "ja";
  }
  std::vector<int> hits(kLanguages.size() + 1, 0);
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i;
    while (end < text.size() && isWordByte(static_cast<unsigned char>(text[end]))) ++end;
    if (end == i) {
      ++i;
      continue;
    }
    std::string word = text.substr(i, end - i);
    for (size_t column = 0; column < hits.size(); ++column) {
      // One word can count for several columns: "no" adds to English, Spanish and Italian.
      if (rowOf(word, static_cast<int>(column)) >= 0) ++hits[column];
    }
    i = end;
  }
  size_t best = 0;
  for (size_t column = 1; column < hits.size(); ++column) {
    // Strictly greater keeps the lower column on a tie, so "no" alone, with three columns at 1, is
    // taken as English.
    if (hits[column] > hits[best]) best = column;
  }
  return best == 0 ? "en" : kLanguages[best - 1];
}

std::string translateWords(const std::string& text, int from, int to) {
  // The same language on both sides returns the text untouched.
  if (from == to) return text;
  std::string out;
  if (from == kJapanese) {
    // No blanks between Japanese words: replace the glossary's words where they occur, longest first.
    std::vector<size_t> rows(kGlossary.size());
    for (size_t r = 0; r < rows.size(); ++r) rows[r] = r;
    std::sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
      // Sizes are in bytes. "今日" (6) must be tried before "日" (3), or "today" would come out as
      // "今" followed by "day". Only row numbers are sorted; the glossary keeps the order rowOf
      // depends on.
      return kGlossary[a][static_cast<size_t>(from)].size() > kGlossary[b][static_cast<size_t>(from)].size();
    });
    size_t i = 0;
    while (i < text.size()) {
      bool replaced = false;
      for (size_t row : rows) {
        const std::string& word = kGlossary[row][static_cast<size_t>(from)];
        // An empty word would match everywhere and advance by nothing, so the loop would never
        // end; the row of "the" has one for Japanese.
        if (!word.empty() && text.compare(i, word.size(), word) == 0) {
          out += kGlossary[row][static_cast<size_t>(to)];
          i += word.size();
          replaced = true;
          break;
        }
      }
      if (!replaced) out += text[i++];
    }
    return out;
  }
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i;
    while (end < text.size() && isWordByte(static_cast<unsigned char>(text[end]))) ++end;
    if (end == i) {
      out += text[i++];
      continue;
    }
    std::string word = text.substr(i, end - i);
    int row = rowOf(word, from);
    if (row >= 0) {
      std::string translated = kGlossary[static_cast<size_t>(row)][static_cast<size_t>(to)];
      // Carries a capital over: "Hello" gives "Hallo" in German. The empty check comes first
      // because a known word may have no counterpart, as "the" in Japanese.
      if (!translated.empty() && std::isupper(static_cast<unsigned char>(word[0])) &&
          std::islower(static_cast<unsigned char>(translated[0]))) {
        translated = asciiUppercase(translated.substr(0, 1)) + translated.substr(1);
      }
      out += translated;
    } else {
      out += word;
    }
    i = end;
  }
  return out;
}

// As the real service: markup characters and quotes as decimal character references.
std::string withReferences(const std::string& text) {
  // Each input character is looked at once, so the ampersand that starts an inserted reference is
  // not replaced again.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\'': out += "&#39;"; break;
      case '"': out += "&#34;"; break;
      case '&': out += "&#38;"; break;
      case '<': out += "&#60;"; break;
      case '>': out += "&#62;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

bool TranslationEndpoints::translate(const std::string& text, const std::string& source, const std::string& target,
                                     std::string* result, std::string* detected) {
  std::string from = source.empty() ? detect(text) : baseLanguage(source);
  int fromColumn = columnOf(from), toColumn = columnOf(baseLanguage(target));
  // Returns before either output is written, so a caller may use them only after true.
  if (fromColumn < 0 || toColumn < 0) return false;
  *detected = from;
  // Between two foreign languages the text goes through English. A word the first pass leaves
  // alone is looked up again as an English one in the second.
  if (fromColumn != 0 && toColumn != 0) {
    *result = translateWords(translateWords(text, fromColumn, 0), 0, toColumn);
  } else {
    *result = translateWords(text, fromColumn, toColumn);
  }
  return true;
}

void TranslationEndpoints::add(Router& router, ServiceContext&) {
  // Failures come back with HTTP status 200 and the status in the body, as the API does.
  router.add("GET", R"(/translate/ajax/services/language/translate)", Router::Access::Open, [](ApiCall& call) {
    auto refuse = [&call](const std::string& details) {
      call.json({{"responseData", nullptr}, {"responseDetails", details}, {"responseStatus", 400}});
    };
    if (call.param("v") != "1.0") return refuse("invalid version");
    std::string pair = call.param("langpair");
    // The pair is source, bar, target. In "|de" the bar is at 0, which leaves the source empty and
    // asks for detection.
    size_t bar = pair.find('|');
    if (bar == std::string::npos) return refuse("invalid translation language pair");
    std::string text = call.param("q");
    if (text.empty()) return refuse("invalid text");
    // The limit counts bytes: 5000 hold at most 1666 Japanese characters of three bytes each.
    if (text.size() > kMaxTextBytes) return refuse("the string to be translated exceeds the maximum length allowed.");
    std::string translated, detected;
    if (!translate(text, pair.substr(0, bar), pair.substr(bar + 1), &translated, &detected)) {
      return refuse("invalid translation language pair");
    }
    nlohmann::json data = {{"translatedText", withReferences(translated)}};
    // Reported only when the source was left empty; otherwise detected merely repeats the given
    // language.
    if (bar == 0) data["detectedSourceLanguage"] = detected;
    call.json({{"responseData", data}, {"responseDetails", nullptr}, {"responseStatus", 200}});
  });
}

}  // namespace veltrin::service
