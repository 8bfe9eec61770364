// The review's start-up, opening a recording, the video controls and the per-frame
// synchronisation of the sample index with the video.

#include "review/data_panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/log.h"
#include "core/saturate.h"
#include "storage/storage_layout.h"

namespace footstation {
namespace {

constexpr int kCellsPerFoot = 1024;

// A float as a plain decimal number, the shortest that reads back ("99", "-1", "1000000").
std::string PlainNumber(float value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

void Show(SceneObject* o, bool visible) {
    if (o) o->SetVisible(visible);
}

void ShowLine(ScreenPolyline* line, bool visible) {
    if (line && line->ScreenObject()) line->ScreenObject()->SetVisible(visible);
}

}  // namespace

void DataPanel::Start() {
    // The chart set-up.
    if (m_Chart) {
        xax = m_Chart->FirstXAxis();
        yaxis = m_Chart->FirstYAxis();
        zuojiaoSerie = m_Chart->GetSerie(kZuoSerieName);
        youjiaoSerie = m_Chart->GetSerie(kYouSerieName);
        shuangjiaoSerie = m_Chart->GetSerie(kShuangSerieName);
    }
    // The lines, each continuous with an empty point list; colours as 8-bit RGBA.
    if (lineDrawing) {
        youpointLine = lineDrawing->MakeLine("youpointLine", {}, nullptr, 1.5f, LineType::Continuous);
        hepointLine = lineDrawing->MakeLine("hepointLine", {}, nullptr, 1.5f, LineType::Continuous);
        zuopointLine = lineDrawing->MakeLine("zuopointLine", {}, nullptr, 1.5f, LineType::Continuous);
        pointLine = lineDrawing->MakeLine("CapturePointLine", {}, lineTexture, 12.0f, LineType::Continuous);
        pointLine->SetColor({0, 255, 0, 255});
        pointLine->SetTextureScale(1.0f);
        zuopointLine->SetColor({0, 109, 191, 255});
        zuopointLine->SetTextureScale(1.0f);
        youpointLine->SetColor({255, 0, 0, 255});
        youpointLine->SetTextureScale(1.0f);
        hepointLine->SetColor({255, 189, 0, 255});
        hepointLine->SetTextureScale(1.0f);
    }
    if (tempZuo) tempZuoP0 = tempZuo->WorldPosition();
    if (tempYou) tempYouP0 = tempYou->WorldPosition();
    if (tempHe) tempHeP0 = tempHe->WorldPosition();
    if (_mediaPlayer)
        _mediaPlayer->events = [this](VideoPlayer& mp, MediaPlayerEvent et, int errorCode) { OnMediaPlayerEvent(mp, et, errorCode); };
    if (_videoSeekSlider) _videoSeekSlider->onValueChanged = [this](float value) { OnSeekSliderValueChanged(value); };
}

void DataPanel::OnEnable() {
    for (ScreenPolyline* line : {pointLine.get(), zuopointLine.get(), youpointLine.get(), hepointLine.get()})
        ShowLine(line, true);
}

void DataPanel::OnDisable() {
    zuojiaoCells.clear();
    youjiaoCells.clear();
    if (xax) xax->ClearLabels();
    for (ChartSerie* s : {zuojiaoSerie, youjiaoSerie, shuangjiaoSerie})
        if (s) s->ClearData();
    ShowLine(pointLine.get(), false);
    for (ScreenPolyline* line : {zuopointLine.get(), youpointLine.get(), hepointLine.get()}) {
        if (!line || !line->ScreenObject()) continue;
        line->ScreenObject()->SetVisible(false);
        line->SetPoints({});
    }
    trails_.Invalidate();
}

void DataPanel::Init(const std::string& path) {
    if (smoothUi3DCamera) smoothUi3DCamera->Reset();
    Show(root, true);
    // The foot grids' cells: one set per review (made at the first opening, destroyed when the
    // review is closed), white at alpha 0.01.
    if (zuojiao && youjiao && zuojiaoCells.empty() && youjiaoCells.empty()) {
        for (int i = 0; i < kCellsPerFoot; ++i) {
            for (auto [grid, cells] : {std::pair{zuojiao, &zuojiaoCells}, std::pair{youjiao, &youjiaoCells}}) {
                std::unique_ptr<CellImage> cell = grid->Clone();
                cell->SetColor({1.0f, 1.0f, 1.0f, 0.01f});
                cell->SetLocalScale(1.0f);
                cells->push_back(std::move(cell));
            }
        }
    }
    // Without a data root the player keeps its previous video.
    const std::filesystem::path video = StorageLayout::VideoFilePath(path);
    if (_mediaPlayer && !video.empty()) _mediaPlayer->OpenMedia(video);
    // A newer recording supersedes a load still running: see LoadConfig.
    ++loadsStarted_;
    StartRoutine(LoadConfig(path));
    // The video opens paused: so does the page, whatever played before.
    isPlayVideo = false;
    isNextFrame = isPrevFrame = false;
    _wasPlayingOnScrub = false;
    ShowPlayState();
    if (_videoSeekSlider) _videoSeekSlider->SetValue(0.0f);
}

void DataPanel::ShowPlayState() {
    Show(bofang, !isPlayVideo);
    Show(zanting, isPlayVideo);
    Show(playBtn, !isPlayVideo);
    Show(PauseBtn, isPlayVideo);
}

void DataPanel::OnPlayButton() {
    isPlayVideo = true;
    if (_mediaPlayer) _mediaPlayer->Play();
    ShowPlayState();
}

void DataPanel::OnPauseButton() {
    const bool wasPlaying = isPlayVideo;
    isPlayVideo = false;
    if (_mediaPlayer) _mediaPlayer->Pause();
    // The video stops a little after the data do (the player runs on its own thread): the picture
    // goes back to the sample the data show, so that the two agree while paused.
    if (wasPlaying && _mediaPlayer && _videoSeekSlider && _mediaPlayer->HasMediaInfo())
        _mediaPlayer->Seek(_videoSeekSlider->Value() * _mediaPlayer->DurationMs());
    ShowPlayState();
}

void DataPanel::GoToSample(std::int32_t index) {
    if (!_videoSeekSlider) return;
    if (isPlayVideo) OnPauseButton();
    const float last = currentConfigScalMax;
    const float v = last > 0.0f ? std::clamp(static_cast<float>(index) / last, 0.0f, 1.0f) : 0.0f;
    _videoSeekSlider->SetValue(v);
    // The slider's notification seeks a video that is there; the next frame shows the sample.
    if (_mediaPlayer && _mediaPlayer->HasMediaInfo()) _mediaPlayer->Seek(v * _mediaPlayer->DurationMs());
}

void DataPanel::OnNextFrame() { PauseForStep(isNextFrame); }
void DataPanel::OnPrevFrame() { PauseForStep(isPrevFrame); }

void DataPanel::PauseForStep(bool& pendingStep) {
    if (!_mediaPlayer) return;
    isPlayVideo = false;
    _mediaPlayer->Pause();
    ShowPlayState();
    pendingStep = true;
}

void DataPanel::OnVideoSliderDown() {
    if (!_mediaPlayer) return;
    _wasPlayingOnScrub = _mediaPlayer->IsPlaying();
    if (_wasPlayingOnScrub) _mediaPlayer->Pause();
    if (_videoSeekSlider) OnSeekSliderValueChanged(_videoSeekSlider->Value());
}

void DataPanel::OnVideoSliderUp() {
    if (_mediaPlayer && _wasPlayingOnScrub) {
        _mediaPlayer->Play();
        _wasPlayingOnScrub = false;
    }
}

void DataPanel::OnSeekSliderValueChanged(float value) {
    // A value the video itself gives the slider seeks nothing; any other value seeks the video.
    if (_mediaPlayer && _videoSeekSlider && !(settingFromVideo_ && value == _setVideoSeekSliderValue))
        _mediaPlayer->Seek(_mediaPlayer->DurationMs() * value);
}

void DataPanel::OnVideoSeekSlider() {
    if (_mediaPlayer && _videoSeekSlider && _videoSeekSlider->Value() != _setVideoSeekSliderValue)
        _mediaPlayer->Seek(_videoSeekSlider->Value() * _mediaPlayer->DurationMs());
}

void DataPanel::OnDragInside(float) {}

void DataPanel::OnMediaPlayerEvent(VideoPlayer& mp, MediaPlayerEvent et, int) {
    if (et == MediaPlayerEvent::FinishedPlaying) {
        Log::Info("finishedEvent结束事件触发");
        // Play mode rewinds and plays on from the start, so the picture, the data and the controls
        // agree; paused at the end (a seek there), the picture stays with the data.
        if (isPlayVideo) {
            mp.Rewind();
            mp.Play();
        }
    } else if (et == MediaPlayerEvent::Started) {
        Log::Info("startedEvent开始事件触发");
    }
}

void DataPanel::UpdateDataZoomRange(DataZoom& dataZoom, float start, float end) {
    if (end > 100.0f) end = 100.0f;
    if (start < 0.0f) start = 0.0f;
    if (end < start) end = start;
    if (dataZoom.startEndFunction) dataZoom.startEndFunction(start, end);
    if (!dataZoom.startLock) dataZoom.start = start;
    if (!dataZoom.endLock) dataZoom.end = end;
    if (dataZoom.realtime && m_Chart) {
        m_Chart->OnDataZoomRangeChanged(dataZoom);
        m_Chart->RefreshChart();
    }
}

float DataPanel::Round(float value, std::int32_t digits) {
    if (value == 0.0f) return 0.0f;
    const float f = std::pow(10.0f, static_cast<float>(digits));
    const float scaled = f * value;
    const float r = value > 0.0f ? std::floor(scaled + 0.5f) : std::round(scaled);
    return static_cast<float>(ToInt32Saturated(r)) / f;
}

void DataPanel::Update() {
    if (Synchronise()) ShowSample();
    DrawPointLine();
}

bool DataPanel::Synchronise() {
    if (!_videoSeekSlider) return false;
    // A video that cannot be shown (missing, cut off, damaged) leaves the data to the slider.
    const bool video = _mediaPlayer && _mediaPlayer->HasMediaInfo() && _mediaPlayer->DurationMs() > 0.0f;
    if (!video && !pressure1) return false;
    const float D = video ? _mediaPlayer->DurationMs() : 0.0f;
    Slider& slider = *_videoSeekSlider;
    if (isNextFrame) {
        isNextFrame = false;
        float v = slider.Value() + frameVal;
        if (v >= 1.0f) v = 1.0f;
        slider.SetValue(v);
        if (video) _mediaPlayer->Seek(slider.Value() * D);
    }
    if (isPrevFrame) {
        isPrevFrame = false;
        float v = slider.Value() - frameVal;
        if (v <= 0.0f) v = 0.0f;
        slider.SetValue(v);
        if (video) _mediaPlayer->Seek(slider.Value() * D);
    }
    if (isPlayVideo && video) {
        const float p = std::clamp(_mediaPlayer->CurrentTimeMs() / D, 0.0f, 1.0f);
        _setVideoSeekSliderValue = p;
        settingFromVideo_ = true;
        slider.SetValue(p);
        settingFromVideo_ = false;
    } else if (isPlayVideo && _mediaPlayer && !_mediaPlayer->HasMediaInfo() && !_mediaPlayer->IsPlaying()) {
        // Nothing to play: the page shows what the player does.
        isPlayVideo = false;
        ShowPlayState();
    }
    const float v = std::clamp(slider.Value(), 0.0f, 1.0f);
    currentConfigIndex = ToInt32Saturated(Round(currentConfigScalMax * v, 0));
    if (currentConfigScalMax <= static_cast<float>(currentConfigIndex)) currentConfigIndex = ToInt32Saturated(currentConfigScalMax);
    if (currentConfigIndex <= 0) currentConfigIndex = 0;
    if (timer) timer->SetText(std::to_string(currentConfigIndex) + "/" + PlainNumber(currentConfigScalMax));
    frameVal = 1.0f / currentConfigScalMax;
    return true;
}

float DataPanel::ToolTipScaleX(float width, std::size_t N) {
    // One sample spans no width: the tooltip line stays at the chart's start.
    if (N < 2) return 0.0f;
    return width / static_cast<float>(N - 1);
}

float DataPanel::ToolTipScaleY(float height, double M) {
    // height / (M − 1) puts a load of M above the plot by a factor M / (M − 1); below a maximum of
    // 2 that factor exceeds 2 (and at 1 it divides by zero), so small axes scale by height / M.
    if (M >= 2.0) return static_cast<float>(height / (M - 1.0));
    if (M > 0.0) return static_cast<float>(height / M);
    return 0.0f;
}

}  // namespace footstation
