/*
 * Keeps the transform files (.trf) of past analyses in a folder, so a later run with the same
 * source, parameters, filters, converter and stream can link or copy a kept file instead of
 * analysing again. Each entry is a key file named by the hash of the key text, which holds the
 * data file's name, size and frame count and the full key text, plus a data file named by that
 * hash and a random suffix. keep writes the data file first and renames the key file into place
 * last. fetch checks the full key text and the size, and marks use through the key file's
 * modification time, which evict sorts on to remove the least recently used entries past the count
 * and byte limits. fetch, keep, forget and the two cost methods catch every exception and treat it
 * as a miss.
 */
#include "analysis_cache.h"

#include "core/text/path_name.h"
#include "time_left.h"

#include "system/file_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <vector>

namespace calm {

namespace fs = std::filesystem;

namespace {

// parse_entry rejects a file that does not begin with this line, and fetch and evict then remove
// that key file.
constexpr std::string_view header = "calmora analysis cache 1\n";
// Reading stops once a key file passes 1 MiB (1 << 20 bytes), and the file then counts as
// unreadable.
constexpr std::size_t max_key_file = 1 << 20;
// Unreferenced files younger than this may belong to a keep in another copy
// of the program that has not renamed its key file into place yet.
constexpr auto orphan_grace = std::chrono::minutes(10);

std::string text_part(std::string_view name, const std::string& value)
{
    // The length prefix keeps a value holding "\n" or "=" from posing as another field: value
    // "a,b" gives "filters=3:a,b\n".
    return std::string(name) + "=" + std::to_string(value.size()) + ":" + value + "\n";
}

std::string time_part(std::string_view name, std::int64_t seconds, std::int64_t nanoseconds)
{
    std::string ns = std::to_string(nanoseconds);
    // Pads to nine digits, so 1 s and 5 ns gives "1.000000005" rather than "1.5".
    if (ns.size() < 9)
        ns.insert(0, 9 - ns.size(), '0');
    return std::string(name) + "=" + std::to_string(seconds) + "." + ns + "\n";
}

std::string hex64(std::uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the last digit backward, four bits a step, so the text is always 16 lowercase
    // digits, leading zeros included.
    for (int i = 15; i >= 0; --i, value >>= 4)
        out[static_cast<std::size_t>(i)] = digits[value & 0xf];
    return out;
}

// FNV-1a: only spreads entries over names; lookups compare the whole text.
std::string hash_of(const std::string& text)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return hex64(h);
}

std::string unique_name()
{
    static std::mutex lock;
    // Seeded once from two random_device draws and the steady clock; the mutex guards the one
    // generator shared by all threads.
    static std::mt19937_64 random{[] {
        std::random_device device;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        return (std::uint64_t{device()} << 32) ^ device() ^ static_cast<std::uint64_t>(now);
    }()};
    const std::lock_guard guard(lock);
    return hex64(random());
}

bool is_hex(std::string_view s, std::size_t length)
{
    return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// "<16 hex>.key"
bool is_key_name(std::string_view name)
{
    // 16 hex digits plus ".key" is 20 characters; uppercase hex is refused.
    return name.size() == 20 && name.substr(16) == ".key" && is_hex(name.substr(0, 16), 16);
}

// "<16 hex>-<16 hex>.trf"
bool is_data_name(std::string_view name)
{
    // 16 hex, '-', 16 hex, ".trf": 16 + 1 + 16 + 4 = 37, the dash at index 16 and the suffix from
    // 33.
    return name.size() == 37 && name[16] == '-' && name.substr(33) == ".trf" &&
           is_hex(name.substr(0, 16), 16) && is_hex(name.substr(17, 16), 16);
}

bool is_temporary_name(std::string_view name)
{
    // rfind from position 0 matches only at the start, so this is a prefix test.
    return name.rfind(".tmp-", 0) == 0;
}

// Each use gets a later time than the one before, even within one tick of
// the file system's clock (a step of 100 ns on Windows), so the order of uses
// is never a tie. The clock is the file system's own, so uses by other runs
// of the program fall in order with these; the file clock's zero lies in the
// year 2174 and must never be where a run's times start.
fs::file_time_type next_use_time()
{
    static std::mutex lock;
    // Starting at min means the first call always takes the clock's own time.
    static fs::file_time_type last = fs::file_time_type::min();
    const std::lock_guard guard(lock);
    auto now = fs::file_time_type::clock::now();
    // When the clock has not passed the last time handed out, the time steps 1 µs past it, ten
    // ticks of 100 ns.
    if (now <= last)
        now = last + std::chrono::microseconds(1);
    last = now;
    return now;
}

void mark_used(const fs::path& key_file)
{
    // The key file's modification time is the entry's last use; evict sorts on it.
    set_modified_time(key_file, next_use_time());
}

void remove_quietly(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

std::optional<std::string> read_small_file(const fs::path& path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    std::array<char, 4096> block{};
    // Runs while a full block was read or a last, partial one was; gcount gives the bytes of that
    // read.
    while (in.read(block.data(), block.size()) || in.gcount() > 0) {
        text.append(block.data(), static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit)
            return std::nullopt;
    }
    // End of file sets only failbit; bad marks a read error.
    if (in.bad())
        return std::nullopt;
    return text;
}

enum class Copied { whole, source_failed, destination_failed };

// Copies exactly `size` bytes; a source that ends early or goes on longer
// is a failed source.
Copied copy_exactly(const fs::path& from, const fs::path& to, std::uint64_t size)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return Copied::source_failed;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out)
        return Copied::destination_failed;
    std::vector<char> block(1 << 16);
    std::uint64_t done = 0;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        const auto got = static_cast<std::uint64_t>(in.gcount());
        done += got;
        // Stops as soon as the source exceeds the size, before the excess is written.
        if (done > size)
            return Copied::source_failed;
        if (!out.write(block.data(), static_cast<std::streamsize>(got)))
            return Copied::destination_failed;
    }
    // done below the size means the source ended early.
    if (in.bad() || done != size)
        return Copied::source_failed;
    // Closing flushes, so a write error that shows only then still gives destination_failed.
    out.close();
    return out ? Copied::whole : Copied::destination_failed;
}

// Writes the text under a temporary name, then renames it into place.
bool write_atomically(const fs::path& folder, const fs::path& final_path, const std::string& text)
{
    // The temporary sits in the same folder as its target so the rename does not cross volumes,
    // and its ".tmp-" prefix lets evict remove leftovers.
    const fs::path temporary = folder / (".tmp-" + unique_name());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            remove_quietly(temporary);
            return false;
        }
    }
    std::error_code ec;
    // rename replaces an existing final_path, so a reader sees the old text or the new, not a
    // partial file.
    fs::rename(temporary, final_path, ec);
    if (ec) {
        remove_quietly(temporary);
        return false;
    }
    return true;
}

// The cache is the user's own: a folder made here is closed to others.
bool ensure_folder(const fs::path& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    // Permissions are set only when this call made the folder; the last check also accepts a
    // folder another process made meanwhile.
    if (fs::create_directories(folder, ec))
        fs::permissions(folder, fs::perms::owner_all, ec);
    return fs::is_directory(folder, ec);
}

struct Entry
{
    std::string data_name;
    std::uint64_t size = 0;
    long long frames = 0;
    std::string key;
};

// "calmora analysis cache 1\ndata <name>\nsize <n>\nframes <n>\n<key text>"
std::optional<Entry> parse_entry(const std::string& text)
{
    if (text.compare(0, header.size(), header) != 0)
        return std::nullopt;
    std::size_t at = header.size();
    // Reads one labelled line from `at`, returns the text between the label and the newline and
    // moves past it; a wrong label or a missing newline fails the entry.
    auto line = [&](std::string_view label) -> std::optional<std::string> {
        if (text.compare(at, label.size(), label) != 0)
            return std::nullopt;
        const auto end = text.find('\n', at);
        if (end == std::string::npos)
            return std::nullopt;
        std::string value = text.substr(at + label.size(), end - at - label.size());
        at = end + 1;
        return value;
    };
    Entry entry;
    const auto data = line("data ");
    if (!data || !is_data_name(*data))
        return std::nullopt;
    entry.data_name = *data;
    const auto size = line("size ");
    if (!size || size->empty())
        return std::nullopt;
    const auto [end, error] =
        std::from_chars(size->data(), size->data() + size->size(), entry.size);
    // The number must take the whole value, so "12x", "-1" or an overflowing value fails the
    // entry.
    if (error != std::errc() || end != size->data() + size->size())
        return std::nullopt;
    // An entry kept before frames were counted is no entry: its file was
    // never checked.
    const auto frames = line("frames ");
    if (!frames || frames->empty())
        return std::nullopt;
    const auto [frames_end, frames_error] =
        std::from_chars(frames->data(), frames->data() + frames->size(), entry.frames);
    // Frames must be positive, as keep also demands.
    if (frames_error != std::errc() || frames_end != frames->data() + frames->size() ||
        entry.frames <= 0)
        return std::nullopt;
    // Everything after the frames line is the key text, compared whole by fetch and forget to tell
    // hash collisions apart.
    entry.key = text.substr(at);
    return entry;
}

std::string entry_text(const Entry& entry)
{
    // The layout parse_entry reads; the key text goes last because it holds newlines of its own.
    return std::string(header) + "data " + entry.data_name + "\nsize " +
           std::to_string(entry.size) + "\nframes " + std::to_string(entry.frames) + "\n" +
           entry.key;
}

} // namespace

std::optional<AnalysisKey> analysis_key(const std::string& source, const Parameters& parameters,
                                        const std::string& filters, const std::string& converter,
                                        const std::string& stream)
{
    // Either file missing means no key, and so nothing is fetched or kept.
    const auto source_id = file_identity(source);
    const auto converter_id = program_identity(converter);
    if (!source_id || !converter_id)
        return std::nullopt;
    AnalysisKey key;
    key.source = *source_id;
    key.shakiness = parameters.shakiness;
    key.accuracy = parameters.accuracy;
    key.stepsize = parameters.stepsize;
    key.mincontrast = parameters.mincontrast;
    key.filters = filters;
    key.converter = *converter_id;
    key.stream = stream;
    return key;
}

std::string key_text(const AnalysisKey& key)
{
    // Fields come in a fixed order, and an empty stream adds no line; any change to this text
    // changes every hash, so entries already kept would no longer be found.
    return "source.device=" + std::to_string(key.source.device) + "\n" +
           "source.inode=" + std::to_string(key.source.inode) + "\n" +
           "source.size=" + std::to_string(key.source.size) + "\n" +
           time_part("source.mtime", key.source.mtime_seconds, key.source.mtime_nanoseconds) +
           text_part("shakiness", key.shakiness) + text_part("accuracy", key.accuracy) +
           text_part("stepsize", key.stepsize) + text_part("mincontrast", key.mincontrast) +
           text_part("filters", key.filters) + text_part("converter", key.converter.resolved_path) +
           time_part("converter.mtime", key.converter.mtime_seconds,
                     key.converter.mtime_nanoseconds) +
           (key.stream.empty() ? std::string() : text_part("stream", key.stream));
}

AnalysisCache::AnalysisCache(std::string folder, std::uint64_t max_bytes, std::size_t max_entries)
    : folder_(std::move(folder)), max_bytes_(max_bytes), max_entries_(max_entries)
{
}

std::optional<long long> AnalysisCache::fetch(const AnalysisKey& key,
                                              const std::string& destination)
{
    // An empty folder name turns the cache off.
    if (folder_.empty())
        return std::nullopt;
    try {
        const std::string text = key_text(key);
        const std::string hash = hash_of(text);
        const fs::path key_file = as_path(folder_) / (hash + ".key");
        std::error_code ec;
        if (!fs::exists(key_file, ec))
            return std::nullopt;
        const auto stored = read_small_file(key_file, max_key_file);
        const auto entry = stored ? parse_entry(*stored) : std::nullopt;
        if (!entry) {
            // An unreadable or unparsable key file is removed; an empty data name means no data
            // file is removed here, and an unnamed data file is left to evict's orphan sweep.
            drop(hash, {});
            return std::nullopt;
        }
        if (entry->key != text)
            return std::nullopt; // another key with the same hash: not ours, not damaged
        const fs::path data = as_path(folder_) / entry->data_name;
        const fs::path target = as_path(destination);
        // The target is removed first because create_hard_link fails when the target exists.
        remove_quietly(target);
        // A link is only taken when the kept file can be read and is whole;
        // otherwise the transform pass would fail on it.
        bool placed = false;
        // A link is tried only for a regular file of the recorded size that opens for reading; the
        // target's size is checked again after linking.
        if (fs::is_regular_file(data, ec) && fs::file_size(data, ec) == entry->size && !ec &&
            std::ifstream(data, std::ios::binary)) {
            fs::create_hard_link(data, target, ec);
            placed = !ec && fs::file_size(target, ec) == entry->size && !ec;
            if (!placed)
                remove_quietly(target);
        }
        // Copying is the fallback when linking fails, as it does across volumes; copy_exactly
        // checks the size again.
        if (!placed) {
            const Copied copied = copy_exactly(data, target, entry->size);
            if (copied != Copied::whole) {
                remove_quietly(target);
                // Only a bad kept file drops the entry; a destination that cannot be written
                // leaves the entry for later runs.
                if (copied == Copied::source_failed)
                    drop(hash, entry->data_name);
                return std::nullopt;
            }
        }
        // Use is marked only once the destination is whole.
        mark_used(key_file);
        return entry->frames;
    } catch (...) {
        return std::nullopt;
    }
}

void AnalysisCache::keep(const AnalysisKey& key, const std::string& trf_file, long long frames)
{
    // Nonpositive frame counts are never kept, since parse_entry would reject them.
    if (folder_.empty() || frames <= 0)
        return;
    try {
        std::error_code ec;
        const std::uint64_t size = fs::file_size(as_path(trf_file), ec);
        // An empty file, one larger than the whole byte limit, or a limit of zero entries keeps
        // nothing.
        if (ec || size == 0 || size > max_bytes_ || max_entries_ == 0)
            return;
        const fs::path folder = as_path(folder_);
        if (!ensure_folder(folder))
            return;

        const std::string text = key_text(key);
        const std::string hash = hash_of(text);
        // The random suffix means a new keep never overwrites a data file that an existing key
        // still names.
        Entry entry{hash + "-" + unique_name() + ".trf", size, frames, text};
        const fs::path temporary = folder / (".tmp-" + unique_name());
        // Copying under a temporary name means no data name ever points at a partial file.
        if (copy_exactly(as_path(trf_file), temporary, size) != Copied::whole) {
            remove_quietly(temporary);
            return;
        }
        const fs::path data = folder / entry.data_name;
        fs::rename(temporary, data, ec);
        if (ec) {
            remove_quietly(temporary);
            return;
        }

        const fs::path key_file = folder / (hash + ".key");
        // The old entry is read before the new key replaces it, so its data file can be removed
        // afterwards.
        const auto old_text = read_small_file(key_file, max_key_file);
        const auto old = old_text ? parse_entry(*old_text) : std::nullopt;
        // If the key cannot be written, the new data file goes and the old entry stays as it was.
        if (!write_atomically(folder, key_file, entry_text(entry))) {
            remove_quietly(data);
            return;
        }
        mark_used(key_file);
        if (old && old->data_name != entry.data_name)
            remove_quietly(folder / old->data_name);
        // The new entry has the latest use time, so evict removes it only after all older ones.
        evict();
    } catch (...) {
    }
}

void AnalysisCache::forget(const AnalysisKey& key)
{
    if (folder_.empty())
        return;
    try {
        const std::string text = key_text(key);
        const std::string hash = hash_of(text);
        const auto stored = read_small_file(as_path(folder_) / (hash + ".key"), max_key_file);
        const auto entry = stored ? parse_entry(*stored) : std::nullopt;
        // Only a matching key text is dropped, so an entry of a colliding key stays.
        if (entry && entry->key == text)
            drop(hash, entry->data_name);
    } catch (...) {
    }
}

void AnalysisCache::drop(const std::string& hash, const std::string& data_name)
{
    const fs::path folder = as_path(folder_);
    const fs::path key_file = folder / (hash + ".key");
    // Another copy of the program may have put a sound entry there since.
    const auto text = read_small_file(key_file, max_key_file);
    const auto entry = text ? parse_entry(*text) : std::nullopt;
    // A key file that now names another data file is left alone; a missing or damaged one is
    // removed.
    if (entry && entry->data_name != data_name)
        return;
    remove_quietly(key_file);
    if (!data_name.empty())
        remove_quietly(folder / data_name);
}

void AnalysisCache::evict()
{
    struct Kept
    {
        fs::path key_file;
        fs::path data;
        fs::file_time_type used;
        std::uint64_t bytes;
    };
    std::vector<Kept> kept;
    std::vector<std::string> referenced;
    std::vector<fs::path> loose; // data files nobody names, and temporaries
    const fs::path folder = as_path(folder_);
    std::error_code ec;
    // An iteration error ends the walk; the entries seen by then are still weighed.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        const std::string name = path_text(path.filename());
        if (is_key_name(name)) {
            const auto text = read_small_file(path, max_key_file);
            const auto entry = text ? parse_entry(*text) : std::nullopt;
            if (!entry) {
                remove_quietly(path);
                continue;
            }
            referenced.push_back(entry->data_name);
            std::error_code e;
            // Size and time share one error code, so a missing data file or an unreadable time
            // removes the key.
            const auto data_bytes = fs::file_size(folder / entry->data_name, e);
            const auto used = modified_time(path, e);
            if (e) {
                remove_quietly(path); // names a file that is gone
                continue;
            }
            // An entry's bytes count its data file and its key file.
            kept.push_back({path, folder / entry->data_name, used, data_bytes + text->size()});
        } else if (is_data_name(name) || is_temporary_name(name)) {
            // Loose files are checked against referenced only after the walk, since a key may be
            // listed after its data file.
            loose.push_back(path);
        }
    }
    const auto now = fs::file_time_type::clock::now();
    for (const auto& path : loose) {
        const std::string name = path_text(path.filename());
        if (std::find(referenced.begin(), referenced.end(), name) != referenced.end())
            continue;
        std::error_code e;
        const auto written = modified_time(path, e);
        // Only files older than orphan_grace go; remove_all also clears a folder with a temporary
        // name.
        if (!e && now - written > orphan_grace)
            fs::remove_all(path, e);
    }

    // Oldest use first, so the loop below removes least recently used entries.
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return a.used < b.used; });
    std::uint64_t bytes = 0;
    for (const auto& k : kept)
        bytes += k.bytes;
    std::size_t count = kept.size();
    for (const auto& k : kept) {
        // Removes from the oldest until count and bytes both fit: with max_entries 3 and five
        // kept, the two oldest go, or more while bytes still exceed.
        if (count <= max_entries_ && bytes <= max_bytes_)
            break;
        // The key goes first: a reader then finds no entry rather than one
        // whose file has gone.
        remove_quietly(k.key_file);
        remove_quietly(k.data);
        --count;
        bytes -= k.bytes;
    }
}

double AnalysisCache::transform_cost() const
{
    if (folder_.empty())
        return default_transform_cost;
    try {
        // The file holds one short number; 64 bytes is ample.
        const auto text = read_small_file(as_path(folder_) / "transform-cost", 64);
        if (!text)
            return default_transform_cost;
        // Trims the whitespace around it, such as the newline record_transform_cost writes;
        // from_chars must then take every remaining character.
        auto first = text->find_first_not_of(" \t\r\n");
        auto last = text->find_last_not_of(" \t\r\n");
        if (first == std::string::npos)
            return default_transform_cost;
        double cost = 0;
        const char* begin = text->data() + first;
        const char* stop = text->data() + last + 1;
        const auto [end, error] = std::from_chars(begin, stop, cost);
        if (error != std::errc() || end != stop || !plausible_transform_cost(cost))
            return default_transform_cost;
        return cost;
    } catch (...) {
        return default_transform_cost;
    }
}

void AnalysisCache::record_transform_cost(double cost)
{
    if (folder_.empty() || !plausible_transform_cost(cost))
        return;
    try {
        const fs::path folder = as_path(folder_);
        if (!ensure_folder(folder))
            return;
        std::array<char, 64> digits{};
        // to_chars writes the shortest text that reads back as the same value, independent of the
        // locale.
        const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), cost);
        if (error != std::errc())
            return;
        // Written atomically, so a reader in another copy of the program sees the old number or
        // the new.
        write_atomically(folder, folder / "transform-cost", std::string(digits.data(), end) + "\n");
    } catch (...) {
    }
}

} // namespace calm
