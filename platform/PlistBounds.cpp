#include "PlistBounds.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace PlistBounds {

using Problem = PlistFile::Problem;

Problem xmlProblem(const QByteArray& bytes, int maxDepth)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The plist element holds the top value: one level more.
            if (++depth > maxDepth + 1)
                return Problem::TooDeep;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return reader.hasError() ? Problem::NotAPlist : Problem::None;
}

namespace {

// The binary form: "bplist00", the objects, a table of their offsets and a
// 32-byte trailer giving the widths of offsets and references, the number of
// objects, the top object and where the table starts. Arrays (0xA_), sets
// (0xC_) and dictionaries (0xD_) hold references to other objects; every
// other object is a leaf.
class BinaryPlist
{
public:
    struct Container {
        quint64 refsAt = 0; // where its references start
        quint64 refCount = 0;
    };

    explicit BinaryPlist(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData()))
        , m_size(quint64(bytes.size()))
    {
        constexpr quint64 kHeader = 8;
        constexpr quint64 kTrailer = 32;
        if (m_size < kHeader + kTrailer)
            return;
        const uchar* trailer = m_data + m_size - kTrailer;
        m_offsetWidth = trailer[6];
        m_refWidth = trailer[7];
        m_objectCount = bigEndian(trailer + 8, 8);
        m_top = bigEndian(trailer + 16, 8);
        m_tableAt = bigEndian(trailer + 24, 8);
        m_objectsEnd = m_size - kTrailer;
        m_valid = m_offsetWidth >= 1 && m_offsetWidth <= 8 && m_refWidth >= 1 && m_refWidth <= 8 && m_objectCount > 0
            && m_top < m_objectCount && m_tableAt >= kHeader && m_tableAt <= m_objectsEnd
            && m_objectCount <= (m_objectsEnd - m_tableAt) / m_offsetWidth;
    }

    bool isValid() const { return m_valid; }
    quint64 objectCount() const { return m_objectCount; }
    quint64 top() const { return m_top; }

    // The object's references; no count for a leaf; nothing when the object
    // lies outside the bytes.
    std::optional<Container> containerAt(quint64 object) const
    {
        const quint64 offset = bigEndian(m_data + m_tableAt + object * m_offsetWidth, m_offsetWidth);
        if (offset < 8 || offset >= m_tableAt)
            return std::nullopt;
        const uchar marker = m_data[offset];
        const int type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return Container{};
        quint64 at = offset + 1;
        quint64 count = marker & 0x0F;
        if (count == 0x0F) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (at >= m_tableAt || (m_data[at] >> 4) != 0x1 || (m_data[at] & 0x0F) > 3)
                return std::nullopt;
            const int width = 1 << (m_data[at] & 0x0F);
            if (quint64(width) >= m_tableAt - at)
                return std::nullopt;
            count = bigEndian(m_data + at + 1, width);
            at += 1 + quint64(width);
        }
        const quint64 room = (m_tableAt - at) / m_refWidth;
        if (count > room || (type == 0xD && count > room / 2))
            return std::nullopt;
        return Container{at, type == 0xD ? count * 2 : count};
    }

    quint64 reference(const Container& container, quint64 index) const
    {
        return bigEndian(m_data + container.refsAt + index * m_refWidth, m_refWidth);
    }

private:
    static quint64 bigEndian(const uchar* bytes, int width)
    {
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }

    const uchar* m_data;
    quint64 m_size;
    int m_offsetWidth = 0;
    int m_refWidth = 0;
    quint64 m_objectCount = 0;
    quint64 m_top = 0;
    quint64 m_tableAt = 0;
    quint64 m_objectsEnd = 0;
    bool m_valid = false;
};

} // namespace

Problem binaryProblem(const QByteArray& bytes, int maxDepth, qint64 maxValues)
{
    const BinaryPlist plist(bytes);
    if (!plist.isValid())
        return Problem::NotAPlist;

    // Each object once: its depth and the number of values it unfolds into
    // (an object that several containers refer to counts in each), kept
    // below the limits so neither sum can overflow.
    enum : uint8_t { Unseen, Open, Done };
    std::vector<uint8_t> state(plist.objectCount(), Unseen);
    std::vector<uint8_t> depthOf(plist.objectCount(), 0);
    std::vector<quint32> valuesOf(plist.objectCount(), 0);

    struct Frame {
        quint64 object;
        BinaryPlist::Container container;
        quint64 next = 0;
        int depth = 0;     // of its deepest child
        qint64 values = 0; // of its children
    };
    std::vector<Frame> stack;
    const auto open = [&](quint64 object) -> Problem {
        if (int(stack.size()) >= maxDepth)
            return Problem::TooDeep;
        const std::optional<BinaryPlist::Container> container = plist.containerAt(object);
        if (!container)
            return Problem::NotAPlist;
        state[object] = Open;
        stack.push_back({object, *container});
        return Problem::None;
    };
    if (const Problem problem = open(plist.top()); problem != Problem::None)
        return problem;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.container.refCount) {
            const quint64 child = plist.reference(frame.container, frame.next++);
            if (child >= plist.objectCount() || state[child] == Open)
                return Problem::NotAPlist;
            if (state[child] == Done) {
                if (int(stack.size()) + depthOf[child] > maxDepth)
                    return Problem::TooDeep;
                frame.depth = std::max(frame.depth, int(depthOf[child]));
                frame.values += valuesOf[child];
                if (frame.values > maxValues)
                    return Problem::TooLarge;
                continue;
            }
            if (const Problem problem = open(child); problem != Problem::None)
                return problem;
            continue;
        }
        const Frame done = frame;
        stack.pop_back();
        const int depth = done.depth + 1;
        const qint64 values = done.values + 1;
        if (values > maxValues)
            return Problem::TooLarge;
        state[done.object] = Done;
        depthOf[done.object] = uint8_t(std::min(depth, 255));
        valuesOf[done.object] = quint32(values);
        if (!stack.empty()) {
            Frame& parent = stack.back();
            parent.depth = std::max(parent.depth, depth);
            parent.values += values;
            if (parent.values > maxValues)
                return Problem::TooLarge;
        }
    }
    return Problem::None;
}

} // namespace PlistBounds
