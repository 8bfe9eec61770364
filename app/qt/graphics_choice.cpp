/*
 * Picks the graphics interface Qt Quick will draw with by starting candidates one after another
 * and taking the first that succeeds. ChooseGraphics walks the order it is given, which
 * DefaultGraphicsOrder or ParseGraphicsOrder can supply, and calls Try for each entry. The probes
 * share one convention: an empty string means the interface started, any other text is the reason
 * it did not. The result goes to Qt, to the log and into g_choice, from which GraphicsInfoObject
 * later builds its text. ChooseGraphics therefore has to run before anything reads that text or
 * opens a window.
 */
#include "qt/graphics_choice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuick3D/qquick3d.h>
#include <algorithm>
#include <optional>

#include "core/log.h"

#ifdef Q_OS_WIN
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h, whose types they use
#include <d3d11.h>
#include <d3dcompiler.h>
#endif

namespace fsqt {

namespace {

// Empty until ChooseGraphics has run; GraphicsInfoObject::summary takes that as "no choice was
// made" and asks Qt instead. There is no lock around it.
std::optional<GraphicsChoice> g_choice;

struct Names {
    GraphicsInterface api;
    const char* key;
    const char* name;
};
// Every enumerator of GraphicsInterface needs a row here, because NamesOf dereferences its search
// result without checking for the end. The keys must be lower case: ParseGraphicsOrder lowers its
// input before comparing.
constexpr Names kNames[] = {{GraphicsInterface::Direct3D11, "d3d11", "Direct3D 11"},
                            {GraphicsInterface::Metal, "metal", "Metal"},
                            {GraphicsInterface::Vulkan, "vulkan", "Vulkan"},
                            {GraphicsInterface::OpenGL, "opengl", "OpenGL"},
                            {GraphicsInterface::Software, "software", "the software renderer"}};

const Names& NamesOf(GraphicsInterface i) {
    return *std::find_if(std::begin(kNames), std::end(kNames), [i](const Names& n) { return n.api == i; });
}

// OpenGL as Qt Quick starts it: a context of the format the 3D views ask for, made current on an
// offscreen surface. Sets `detail` to the renderer and version.
QString TryOpenGl(QString& detail) {
    QOpenGLContext context;
    // The format has to be set before create(), which is when the context takes it up.
    context.setFormat(QQuick3D::idealSurfaceFormat());
    if (!context.create()) return QStringLiteral("no OpenGL context could be made");
    QOffscreenSurface surface;
    // Uses the format the context really got, which may differ from the one asked for, so that the
    // two are compatible in makeCurrent.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid()) return QStringLiteral("no offscreen surface for OpenGL");
    if (!context.makeCurrent(&surface)) return QStringLiteral("the OpenGL context could not be made current");
    QOpenGLFunctions* gl = context.functions();
    const auto text = [gl](GLenum what) {
        const auto* s = reinterpret_cast<const char*>(gl->glGetString(what));
        return s ? QString::fromLatin1(s) : QString();
    };
    // Both strings must be read while the context is current, so before doneCurrent() below.
    const QString renderer = text(GL_RENDERER), version = text(GL_VERSION);
    const QSurfaceFormat format = context.format();
    context.doneCurrent();
    // Qt Quick needs OpenGL 2.0 (or ES 2.0); its 3D views 3.0.
    if (format.majorVersion() < 2) return QStringLiteral("OpenGL %1 is older than 2.0 (%2)").arg(version, renderer);
    // Written on success alone; on a failure the reason carries the text and `detail` stays as it
    // was.
    detail = QStringLiteral("%1, %2").arg(renderer, version);
    return {};
}

#ifdef Q_OS_WIN
// HLSL as Qt's shader tools write it for Qt Quick: a constant buffer laid out with packoffset and
// the shader's body in a function of its own. Qt compiles such HLSL when a window starts (its
// shaders are not precompiled for Direct3D here); a compiler that rejects it (Wine's does) leaves
// the window blank but for its clear colour.
constexpr const char kProbeShader[] = R"(cbuffer buf : register(b0)
{
    row_major float4x4 _24_qt_Matrix : packoffset(c0);
    float _24_qt_Opacity : packoffset(c4);
};
static float4 gl_Position;
static float4 vertexCoord;
struct SPIRV_Cross_Input { float4 vertexCoord : TEXCOORD0; };
struct SPIRV_Cross_Output { float4 gl_Position : SV_Position; };
void vert_main() { gl_Position = mul(vertexCoord, _24_qt_Matrix) * _24_qt_Opacity; }
SPIRV_Cross_Output main(SPIRV_Cross_Input stage_input)
{
    vertexCoord = stage_input.vertexCoord;
    vert_main();
    SPIRV_Cross_Output stage_output;
    stage_output.gl_Position = gl_Position;
    return stage_output;
}
)";

// The cast to unsigned keeps a failure code, which is negative as an HRESULT, at eight hex digits:
// E_NOINTERFACE gives 0x80004002.
QString Hex(HRESULT hr) { return QStringLiteral("0x%1").arg(static_cast<unsigned long>(hr), 8, 16, QLatin1Char('0')); }

// Direct3D 11 as Qt Quick starts it: a device on the default adapter, and Qt's kind of shader
// compiled by d3dcompiler_47, as Qt loads it.
QString TryDirect3D11() {
    HMODULE d3d11 = LoadLibraryW(L"d3d11.dll");
    if (!d3d11) return QStringLiteral("no d3d11.dll");
    const auto create = reinterpret_cast<PFN_D3D11_CREATE_DEVICE>(reinterpret_cast<void*>(GetProcAddress(d3d11, "D3D11CreateDevice")));
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    // Asks for a hardware driver, with no fall-back to a software device, so a machine without one
    // fails here and the next interface gets its turn. A missing entry point is turned into
    // E_NOINTERFACE and leaves by the same path as a failed creation.
    const HRESULT made = create ? create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                                         nullptr, &context)
                                : E_NOINTERFACE;
    // The device was wanted only for the result code, so both objects are released before that
    // code is looked at.
    if (context) context->Release();
    if (device) device->Release();
    if (FAILED(made)) return QStringLiteral("no Direct3D 11 device (%1)").arg(Hex(made));
    HMODULE compiler = LoadLibraryW(L"d3dcompiler_47.dll");
    if (!compiler) return QStringLiteral("no d3dcompiler_47.dll, which compiles Qt Quick's shaders");
    const auto compile = reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(GetProcAddress(compiler, "D3DCompile")));
    if (!compile) return QStringLiteral("d3dcompiler_47.dll has no D3DCompile");
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    // The length leaves out the literal's closing NUL. The probe is compiled as a vertex shader
    // with `main` as its entry.
    const HRESULT compiled = compile(kProbeShader, sizeof kProbeShader - 1, nullptr, nullptr, nullptr, "main", "vs_5_0", 0, 0, &code, &errors);
    QString why;
    if (FAILED(compiled)) {
        // The error blob can be null even when compiling fails. Its text is copied here, before
        // the blob is released below.
        why = errors ? QString::fromLocal8Bit(static_cast<const char*>(errors->GetBufferPointer()),
                                              static_cast<qsizetype>(errors->GetBufferSize()))
                           .trimmed()
                     : QString();
        // Keeps the first line of the compiler's output, so the reason stays on one line. Both
        // values go into a single arg() call, so a "%1" inside the compiler's text is not taken
        // for a placeholder.
        why = QStringLiteral("its shader compiler rejects Qt Quick's shaders (%1%2)").arg(Hex(compiled), why.isEmpty() ? QString() : QStringLiteral(": ") + why.section(QLatin1Char('\n'), 0, 0));
    }
    // Released on both paths, since a successful compile may also return messages; `why` is still
    // empty then, which reports success.
    if (code) code->Release();
    if (errors) errors->Release();
    return why;
}
#endif

// Why `i` cannot draw here; empty when it starts.
QString Try(GraphicsInterface i, QString& detail) {
    switch (i) {
        case GraphicsInterface::Software:
            // Nothing to start, so this never fails; ChooseGraphics relies on that to end with a
            // choice.
            return {};
        case GraphicsInterface::OpenGL:
            return TryOpenGl(detail);
        case GraphicsInterface::Direct3D11:
#ifdef Q_OS_WIN
            return TryDirect3D11();
#else
            return QStringLiteral("Windows' own interface, not on this platform");
#endif
        case GraphicsInterface::Metal:
#ifdef Q_OS_MACOS
            // Accepted on macOS without a trial start.
            return {};
#else
            return QStringLiteral("Apple's own interface, not on this platform");
#endif
        case GraphicsInterface::Vulkan:
            // The name is still known to ParseGraphicsOrder, so asking for it is recorded as a
            // failed attempt and the search moves on.
            return QStringLiteral("not offered by this station");
    }
    return QStringLiteral("unknown");
}

QSGRendererInterface::GraphicsApi QtApi(GraphicsInterface i) {
    switch (i) {
        case GraphicsInterface::Direct3D11:
            return QSGRendererInterface::Direct3D11;
        case GraphicsInterface::Metal:
            return QSGRendererInterface::Metal;
        case GraphicsInterface::Vulkan:
            return QSGRendererInterface::Vulkan;
        case GraphicsInterface::OpenGL:
            return QSGRendererInterface::OpenGL;
        // Shares the final return, which also catches values outside the enumeration.
        case GraphicsInterface::Software:
            break;
    }
    return QSGRendererInterface::Software;
}

}  // namespace

QString GraphicsName(GraphicsInterface i) { return QString::fromLatin1(NamesOf(i).name); }
QString GraphicsKey(GraphicsInterface i) { return QString::fromLatin1(NamesOf(i).key); }

// Empty parts are skipped and case is ignored: " OpenGL,,software" gives OpenGL, then Software. A
// part of blanks alone is not skipped and counts as an unknown name. Duplicates are kept.
std::vector<GraphicsInterface> ParseGraphicsOrder(const QString& list) {
    std::vector<GraphicsInterface> order;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = part.trimmed().toLower();
        const auto* found = std::find_if(std::begin(kNames), std::end(kNames), [&](const Names& n) { return key == QLatin1String(n.key); });
        // One unknown name discards the names already found. An empty input gives the same empty
        // list, so the result alone does not tell the two apart.
        if (found == std::end(kNames)) return {};
        order.push_back(found->api);
    }
    return order;
}

std::vector<GraphicsInterface> DefaultGraphicsOrder() {
#if defined(Q_OS_WIN)
    return {GraphicsInterface::Direct3D11, GraphicsInterface::OpenGL, GraphicsInterface::Software};
#elif defined(Q_OS_MACOS)
    return {GraphicsInterface::Metal, GraphicsInterface::OpenGL, GraphicsInterface::Software};
#else
    return {GraphicsInterface::OpenGL, GraphicsInterface::Software};
#endif
}

QString GraphicsChoice::Summary() const {
    // What draws first: the diagnostics page shows as much of the reasons after it as fits.
    QStringList parts;
    parts << (chosen == GraphicsInterface::Software ? QStringLiteral("drawn by Qt Quick's software renderer (the review's 3D view is not drawn)")
                                                    : QStringLiteral("drawn by the graphics card through %1%2")
                                                          .arg(GraphicsName(chosen), detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
    // With Direct3D 11 failed and OpenGL chosen, the line reads "drawn by the graphics card
    // through OpenGL (...); Direct3D 11 did not start: no d3d11.dll".
    for (const GraphicsAttempt& a : failed) parts << QStringLiteral("%1 did not start: %2").arg(GraphicsName(a.api), a.failure);
    return parts.join(QStringLiteral("; "));
}

GraphicsChoice ChooseGraphics(const std::vector<GraphicsInterface>& order) {
    GraphicsChoice choice;
    std::vector<GraphicsInterface> tried = order;
    // Guarantees that the loop finds something, even for an empty order. Entries placed after the
    // software renderer are never tried.
    if (std::find(tried.begin(), tried.end(), GraphicsInterface::Software) == tried.end()) tried.push_back(GraphicsInterface::Software);
    for (GraphicsInterface i : tried) {
        // Fresh for each attempt, so the choice carries only its own description.
        QString detail;
        const QString failure = Try(i, detail);
        if (failure.isEmpty()) {
            choice.chosen = i;
            choice.detail = detail;
            break;
        }
        footstation::Log::Warning(QStringLiteral("graphics: %1 did not start: %2").arg(GraphicsName(i), failure).toStdString());
        choice.failed.push_back({i, failure});
    }
    QQuickWindow::setGraphicsApi(QtApi(choice.chosen));
    footstation::Log::Info(QStringLiteral("graphics: %1").arg(choice.Summary()).toStdString());
    g_choice = choice;
    return choice;
}

QString GraphicsInfoObject::summary() const {
    // A process that made no choice (a test's window) is drawn through what Qt Quick would take.
    GraphicsChoice made;
    if (!g_choice) {
        const auto api = QQuickWindow::sceneGraphBackend() == QLatin1String("software") ? QSGRendererInterface::Software : QQuickWindow::graphicsApi();
        // Compares through QtApi, so the table needs no second column for Qt's values. An
        // interface of Qt's that has no row is reported as the software renderer.
        const auto* found = std::find_if(std::begin(kNames), std::end(kNames), [api](const Names& n) { return QtApi(n.api) == api; });
        made.chosen = found == std::end(kNames) ? GraphicsInterface::Software : found->api;
    }
    QString s = (g_choice ? *g_choice : made).Summary();
    // Summary() always starts with fixed text, so there is a first character to raise: "drawn by"
    // becomes "Drawn by".
    s[0] = s[0].toUpper();
    return s;
}

}  // namespace fsqt
