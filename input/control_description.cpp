#include "input/control_description.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "input/control_reader.h"
#include "input/file_descriptions.h"
#include "state/globals.h"

namespace {

// The items whose value is a word: an option letter (F 1, F 10), the plot
// letters (P 4, P 7), a component's name (Q 0). The run letters and the
// option letters of F 2 and F 7 are text, which their places say.
bool ControlWordValue(char letter, int item) {
    if (letter == 'F') return item == 1 || item == 10;
    if (letter == 'P') return item == 4 || item == 7;
    if (letter == 'Q') return item == 0;
    return false;
}

// A described data set as its letter's record holds it: the field of each
// place, by its index among the record's fields.
struct ItemFields {
    int item = 0;
    int through = 0;
    std::vector<size_t> places;
    std::optional<double> whenFirstIs;
    std::vector<size_t> more;
    std::optional<size_t> countedBy;
    std::function<int()> countedElsewhere;
    bool endsAfterPlaces = false;
};

// The numbers before a data set's values: N and Q carry a second one.
size_t NumbersOf(char letter) { return letter == 'N' || letter == 'Q' ? 2 : 1; }

const ItemFields* ItemOf(const std::vector<ItemFields>& items, int item) {
    for (const ItemFields& i : items) {
        if (i.item == kEveryItem || (item >= i.item && item <= i.through)) return &i;
    }
    return nullptr;
}

// A data set's fields: its number, for N and Q a second number, then its
// values in order, each of its place's own range where the description has
// one, else a finite number (the data set's own check then holds it to its
// range), or, where the item takes letters, a word.
const FieldSpec* NextControlField(const FileRecord& r, const std::vector<ItemFields>& items) {
    const std::vector<FieldSpec>& f = r.spec->fields;  // item, [second], value, [letters], [items' values]
    const size_t n = r.values.size();
    if (r.spec->key == 'T' || n == 0) return &f[0];
    const size_t first = NumbersOf(r.spec->key);
    if (n < first) return &f[n];
    if (n == first && ControlWordValue(r.spec->key, r.integer(0))) return &f[first + 1];
    const ItemFields* i = ItemOf(items, r.integer(0));
    if (!i) return &f[first];
    const size_t place = n - first;
    if (place < i->places.size()) return &f[i->places[place]];
    if (i->endsAfterPlaces) return nullptr;
    const size_t after = place - i->places.size();
    if (i->whenFirstIs && after < i->more.size() && r.values[first] == *i->whenFirstIs) return &f[i->more[after]];
    if (i->countedBy && !i->more.empty()) {
        const double entries = r.values[first + *i->countedBy];
        if (static_cast<double>(after / i->more.size()) < entries) return &f[i->more[after % i->more.size()]];
    }
    if (i->countedElsewhere && !i->more.empty()) {
        const int entries = i->countedElsewhere();
        if (entries > 0 && after / i->more.size() < static_cast<size_t>(entries)) {
            return &f[i->more[after % i->more.size()]];
        }
    }
    return &f[first];
}

std::string Ordinal(size_t k) {
    static const char* const kOrdinals[] = {"first", "second",  "third",  "fourth", "fifth",
                                            "sixth", "seventh", "eighth", "ninth",  "tenth"};
    constexpr size_t kNamed = sizeof kOrdinals / sizeof kOrdinals[0];
    return k < kNamed ? kOrdinals[k] : std::to_string(k + 1) + "th";
}

// How the manual counts `count` places from `from` (from 0) that one field
// takes.
std::string PlaceWords(size_t from, int count) {
    if (count == 1) return "the " + Ordinal(from) + " value";
    if (from == 0) return "the first " + std::to_string(count) + " values";
    return "values " + std::to_string(from + 1) + " to " + std::to_string(from + count);
}

// Appends the fields of `places` to `fields`, each named by its data set
// and counted by `words` (its place from 0 among `places`, how many), and
// gives the index of each place's field.
std::vector<size_t> AddPlaces(std::vector<FieldSpec>& fields, size_t generic, const std::string& name,
                              const std::vector<ControlItemPlace>& places,
                              const std::function<std::string(size_t, int)>& words) {
    std::vector<size_t> indexes;
    for (const ControlItemPlace& place : places) {
        size_t index = generic;
        if (place.field) {
            FieldSpec field = *place.field;
            field.name = name;
            if (field.status == 0) field.status = kControlRefusedStatus;
            if (field.countWords.empty()) field.countWords = words(indexes.size(), place.count);
            index = fields.size();
            fields.push_back(std::move(field));
        }
        indexes.insert(indexes.end(), static_cast<size_t>(place.count), index);
    }
    return indexes;
}

std::string Shown(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The fields of the described data sets of `letter`, after `fields`.
std::vector<ItemFields> AddItems(char letter, std::vector<FieldSpec>& fields, size_t generic) {
    std::vector<ItemFields> items;
    for (const ControlItem& item : ControlItems(letter)) {
        const std::string dataSet = std::string(1, letter) + " ";
        std::string name = item.item == kEveryItem ? std::string(1, letter) : dataSet + std::to_string(item.item);
        if (item.through) name += " to " + dataSet + std::to_string(*item.through);
        ItemFields i;
        i.item = item.item;
        i.through = item.through.value_or(item.item);
        i.places = AddPlaces(fields, generic, name, item.places, PlaceWords);
        i.endsAfterPlaces = item.endsAfterPlaces;
        const size_t opened = i.places.size();
        if (item.whenFirstIs) {
            i.whenFirstIs = item.whenFirstIs;
            const std::string when = ", after a first value of " + Shown(*item.whenFirstIs);
            i.more = AddPlaces(fields, generic, name, item.more,
                               [&](size_t from, int count) { return PlaceWords(opened + from, count) + when; });
        } else if (item.countedBy || item.countedElsewhere) {
            i.countedBy = item.countedBy;
            i.countedElsewhere = item.countedElsewhere;
            const std::string entries = item.countedBy
                                            ? ", as many as value " + std::to_string(*item.countedBy + 1) + " says"
                                            : ", " + item.elsewhereWords;
            const int entry = [&] {
                int n = 0;
                for (const ControlItemPlace& p : item.more) n += p.count;
                return n;
            }();
            i.more = AddPlaces(fields, generic, name, item.more, [&](size_t from, int count) {
                const std::string after = opened == 0 ? "" : " after value " + std::to_string(opened);
                if (entry == 1) return "each value" + after + entries;
                const std::string which = count == 1 ? Ordinal(from) : Ordinal(from) + " to " + Ordinal(from + count - 1);
                return "the " + which + " of each " + std::to_string(entry) + " values" + after + entries;
            });
        }
        items.push_back(std::move(i));
    }
    return items;
}

struct DataSetRecord {
    RecordSpec spec;
    std::vector<ItemFields> items;
};

// Integers of `least` and more, as a number of a data set.
FieldSpec NumberFrom(const std::string& name, double least) {
    FieldSpec f = IntField(name, least, 2147483647.0);
    f.rangeWords = "of at least " + std::to_string(static_cast<int>(least));
    return f;
}

// The number of a data set of `letter`, or with `second` its second number,
// within its range where the letter's numbers have one: an I or an S names
// a sediment size, an L counts its values, an M a discharge group, a B a
// block; the H tables and the P data sets start at 0 and 1.
FieldSpec NumberField(char letter, const std::string& second = "") {
    const std::string name = second.empty() ? "number" : second;
    FieldSpec f = IntField(name, -2147483648.0, 2147483647.0);
    f.manualRange = "within 32 bits";
    f.rangeWords = "within 32 bits";
    if (!second.empty()) {
        // The second numbers, an N's size and a Q's component, are their handlers' to check.
    } else if (letter == 'I') {
        f = IntField(name, 0, kMaxSizes);
    } else if (letter == 'S') {
        f = IntField(name, 1, kMaxSizes);
    } else if (letter == 'L') {
        f = IntField(name, -2147483648.0, kLValues);
        f.rangeWords = "of at most " + std::to_string(kLValues);
    } else if (letter == 'M') {
        f = IntField(name, 1, kMRows - 1);
    } else if (letter == 'B') {
        f = IntField(name, 0, kBRecords - 1);
    } else if (letter == 'H') {
        f = NumberFrom(name, 0);
    } else if (letter == 'P') {
        f = NumberFrom(name, 1);
    }
    f.status = kControlRefusedStatus;
    return f;
}

DataSetRecord ControlDataSet(char letter, const std::string& second) {
    std::vector<FieldSpec> fields;
    fields.push_back(NumberField(letter));
    if (!second.empty()) fields.push_back(NumberField(letter, second));
    const size_t generic = fields.size();
    FieldSpec value = RealField("value", "", -kControlValueLimit, kControlValueLimit);
    value.rangeWords = "of at most 1e100 in magnitude";
    value.manualRange = "-1e100 to 1e100";
    value.countWords = "its data set's";
    value.status = kControlRefusedStatus;
    fields.push_back(value);
    if (letter == 'F' || letter == 'P' || letter == 'Q') {
        FieldSpec word = WordField("letters");
        word.manualRange = letter == 'Q' ? "Q 0" : letter == 'P' ? "P 4, P 7" : "F 1, F 10";
        word.countWords = "the first value";
        fields.push_back(word);
    }
    DataSetRecord d;
    d.items = AddItems(letter, fields, generic);
    d.spec = Record(letter, std::string(1, letter) + " data set", std::move(fields), true);
    d.spec.next = [items = d.items](const FileRecord& record) { return NextControlField(record, items); };
    d.spec.leastValues = second.empty() ? 1 : 2;
    d.spec.numberFollows = true;
    return d;
}

// The records of `control`, with the described data sets of each letter.
struct ControlTables {
    FileDescription description;
    std::vector<std::pair<char, std::vector<ItemFields>>> items;
};

ControlTables BuildControl() {
    ControlTables t;
    std::vector<RecordSpec> records;
    auto add = [&](char letter, const std::string& second) {
        DataSetRecord d = ControlDataSet(letter, second);
        records.push_back(std::move(d.spec));
        t.items.emplace_back(letter, std::move(d.items));
    };
    for (const char letter : std::string("FGHIKLMPSWB")) add(letter, "");
    add('N', "size");
    add('Q', "component");
    // The title: the characters of its line, whatever they are; the first
    // that is not plain ASCII ends it.
    FieldSpec words = WordField("title");
    words.kind = FieldSpec::Kind::Text;
    words.manualRange = "up to 68 characters of plain ASCII after the letter, as they stand";
    words.countWords = "its line";
    RecordSpec title = Record('T', "T title", {words});
    title.next = [](const FileRecord& record) { return NextControlField(record, {}); };
    title.leastValues = 0;
    records.push_back(title);
    FileDescription d = Description("control", -4, std::move(records));
    // Notes stand anywhere, between the data sets and after their values,
    // numbers in them included: a note is read as the text it is.
    d.notes = true;
    d.numbersInNotes = true;
    // A file without data sets reads as the defaults; the run then finds no
    // F 2 and says so.
    d.needsRecord = false;
    d.byteFFEnds = true;
    d.lineEndWords = "the end of the file, or a byte 255 with only blanks after it";
    t.description = std::move(d);
    return t;
}

const ControlTables& Control() {
    static const ControlTables tables = BuildControl();
    return tables;
}

const char* KindWords(FieldSpec::Kind kind) {
    switch (kind) {
        case FieldSpec::Kind::Int: return "an integer";
        case FieldSpec::Kind::Real: return "a number";
        case FieldSpec::Kind::Word: return "a word";
        case FieldSpec::Kind::Text: return "text";
    }
    return "";
}

bool KindOf(const FieldSpec& field, const ValueRef& ref) {
    switch (ref.kind()) {
        case ValueRef::Kind::Int: return field.kind == FieldSpec::Kind::Int;
        case ValueRef::Kind::Real: return field.kind == FieldSpec::Kind::Real;
        case ValueRef::Kind::Letter: return field.wordLike();
    }
    return false;
}

double Stored(const ValueRef& r) {
    switch (r.kind()) {
        case ValueRef::Kind::Int: return *static_cast<const int*>(r.target());
        case ValueRef::Kind::Real: return *static_cast<const double*>(r.target());
        case ValueRef::Kind::Letter: return *static_cast<const char*>(r.target());
    }
    return 0.0;
}

}  // namespace

FileDescription DescribeControl() { return Control().description; }

bool ControlNumberInRange(char letter, int number) {
    for (const RecordSpec& r : Control().description.records) {
        if (r.key == letter) return r.fields.front().inRange(number);
    }
    return true;
}

const FieldSpec& ControlItemValue(char letter, int item, size_t k) {
    const ControlTables& t = Control();
    for (size_t r = 0; r < t.items.size(); ++r) {
        if (t.items[r].first != letter) continue;
        const RecordSpec& spec = t.description.records[r];
        FileRecord record;
        record.spec = &spec;
        record.values.assign(NumbersOf(letter), 0.0);
        record.values[0] = item;
        const ItemFields* i = ItemOf(t.items[r].second, item);
        // The value that opens the values asked for, or counts enough of
        // them.
        const double opening = i && i->whenFirstIs ? *i->whenFirstIs : static_cast<double>(k + 1);
        for (size_t v = 0; v < k; ++v) record.values.push_back(opening);
        // Past a text that ends the data set its handler reads on alone.
        const FieldSpec* field = spec.next(record);
        return field ? *field : spec.fields[NumbersOf(letter)];
    }
    return t.description.records.front().fields.front();
}

const FieldSpec& ControlItemValue(char letter, int item) { return ControlItemValue(letter, item, 0); }

bool ControlValueInRange(char letter, int item, size_t k, const ValueRef& ref) {
    const FieldSpec& field = ControlItemValue(letter, item, k);
    // The letter's value of any number takes whatever a handler reads.
    const bool own = field.name != "value";
    if (own && !KindOf(field, ref)) {
        throw std::logic_error("value " + std::to_string(k + 1) + " of " + field.name + " is described as " +
                               KindWords(field.kind) + " and read otherwise");
    }
    return field.wordLike() || field.inRange(Stored(ref));
}

bool ControlValuesInRange(char letter, int item, std::initializer_list<ValueRef> values, size_t first) {
    size_t k = first;
    for (const ValueRef& v : values) {
        if (!ControlValueInRange(letter, item, k++, v)) return false;
    }
    return true;
}
