import { useEffect } from "react";
import { motion } from "motion/react";
import { BarChart3, Brain, CheckCircle, Coffee, Music, Pause, Play, RotateCcw, Timer, Zap } from "lucide-react";
import { Badge } from "@/components/ui/Badge";
import { Button } from "@/components/ui/Button";
import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/Card";
import { cn, formatDate } from "@/lib/utils";
import { useAppStore } from "@/stores/useAppStore";
import { useFocusStore } from "@/stores/useFocusStore";
import { playChime } from "./chime";
import { AMBIENT_SOUNDS, breakMinutes, focusMinutes, formatClock, minutesLabel, ringProgress, RING_CIRCUMFERENCE } from "./focusTimer";

const TICK_MS = 1000;
const RECENT_SESSIONS = 10;

/** One tick of the countdown, reading the store at the moment of the tick; answers whether it completed. */
export function tick(): boolean {
  const focus = useFocusStore.getState();
  if (focus.timeRemaining <= 1) {
    focus.setTimerState("completed");
    void focus.completeSession();
    playChime();
    return true;
  }
  focus.setTimeRemaining(focus.timeRemaining - 1);
  return false;
}

export function FocusMode() {
  const timerState = useFocusStore((s) => s.timerState);
  const timeRemaining = useFocusStore((s) => s.timeRemaining);
  const currentSession = useFocusStore((s) => s.currentSession);
  const isFocusMode = useFocusStore((s) => s.isFocusMode);
  const ambientSound = useFocusStore((s) => s.ambientSound);
  const totalToday = useFocusStore((s) => s.totalToday);
  const sessions = useFocusStore((s) => s.sessions);
  const { setTimerState, setCountdown, setIsFocusMode, setAmbientSound, loadSessions } = useFocusStore.getState();
  const settings = useAppStore((s) => s.settings);
  const focusMin = focusMinutes(settings);
  const fullSeconds = focusMin * 60;

  useEffect(() => {
    void loadSessions();
  }, [loadSessions]);

  useEffect(() => {
    if (timerState !== "running") return;
    const timer = setInterval(() => {
      if (tick()) clearInterval(timer);
    }, TICK_MS);
    return () => clearInterval(timer);
  }, [timerState]);

  const onMain = () => {
    if (timerState === "running") setTimerState("paused");
    else if (timerState === "completed") {
      setTimerState("idle");
      setCountdown(fullSeconds);
    } else setTimerState("running");
  };

  const onReset = () => {
    setTimerState("idle");
    setCountdown(fullSeconds);
  };

  const onBreak = () => {
    setCountdown(breakMinutes(settings) * 60);
    setTimerState("idle");
  };

  const tracked = sessions.reduce((sum, s) => sum + s.duration, 0);
  const progress = ringProgress(timeRemaining, focusMin);

  return (
    <div className="h-full overflow-y-auto p-6" data-testid="focus-mode">
      <motion.div initial={{ opacity: 0, y: -10 }} animate={{ opacity: 1, y: 0 }} className="mb-6">
        <div className="flex items-center gap-3">
          <Timer className="h-6 w-6 text-primary" />
          <h1 className="text-2xl font-bold">Focus Mode</h1>
        </div>
        <p className="mt-1 text-muted-foreground">Deep work. No distractions.</p>
      </motion.div>

      <div className="grid grid-cols-1 gap-6 lg:grid-cols-2">
        <motion.div initial={{ opacity: 0, scale: 0.95 }} animate={{ opacity: 1, scale: 1 }} transition={{ delay: 0.1 }}>
          <Card className="bg-gradient-to-br from-purple-500/5 to-cyan-500/5">
            <CardContent className="flex flex-col items-center p-8">
              <div className="relative h-48 w-48">
                <svg viewBox="0 0 100 100" className="h-48 w-48 -rotate-90">
                  <defs>
                    <linearGradient id="focus-ring-gradient" x1="0%" y1="0%" x2="100%" y2="0%">
                      <stop offset="0%" stopColor="#7C3AED" />
                      <stop offset="100%" stopColor="#06B6D4" />
                    </linearGradient>
                  </defs>
                  <circle cx="50" cy="50" r="45" fill="none" className="stroke-white/10 light:stroke-black/10" strokeWidth="4" />
                  <circle
                    cx="50"
                    cy="50"
                    r="45"
                    fill="none"
                    stroke="url(#focus-ring-gradient)"
                    strokeWidth="4"
                    strokeLinecap="round"
                    strokeDasharray={`${progress} ${RING_CIRCUMFERENCE}`}
                    className="transition-all duration-1000"
                    data-testid="focus-ring"
                  />
                </svg>
                <div className="absolute inset-0 flex flex-col items-center justify-center">
                  <span className="font-mono text-4xl font-bold tabular-nums" data-testid="focus-clock">
                    {formatClock(timeRemaining)}
                  </span>
                  <span className="mt-1 text-sm text-muted-foreground">Session {currentSession}</span>
                </div>
              </div>

              {timerState === "completed" && (
                <motion.div
                  initial={{ scale: 0 }}
                  animate={{ scale: 1 }}
                  className="mt-4 flex items-center gap-2 text-green-400 light:text-green-800"
                  data-testid="focus-complete"
                >
                  <CheckCircle className="h-5 w-5" />
                  <span className="font-medium">Session Complete!</span>
                </motion.div>
              )}

              <div className="mt-6 flex items-center gap-3">
                <Button variant="gradient" size="lg" className="w-32 gap-2" onClick={onMain} data-testid="focus-main">
                  {timerState === "running" ? (
                    <>
                      <Pause className="h-5 w-5" /> Pause
                    </>
                  ) : timerState === "completed" ? (
                    <>
                      <RotateCcw className="h-5 w-5" /> Again
                    </>
                  ) : (
                    <>
                      <Play className="h-5 w-5" /> Start
                    </>
                  )}
                </Button>
                <Button variant="outline" size="icon" aria-label="Reset timer" onClick={onReset}>
                  <RotateCcw className="h-4 w-4" />
                </Button>
              </div>

              <div className="mt-8 grid w-full grid-cols-3 gap-4 text-center">
                <Stat value={String(totalToday)} label="Today" className="text-primary" />
                <Stat value={String(sessions.length)} label="Total" className="text-cyan-400 light:text-cyan-800" />
                <Stat value={minutesLabel(tracked)} label="Tracked" className="text-green-400 light:text-green-800" />
              </div>
            </CardContent>
          </Card>
        </motion.div>

        <motion.div initial={{ opacity: 0, y: 20 }} animate={{ opacity: 1, y: 0 }} transition={{ delay: 0.2 }} className="space-y-6">
          <Card>
            <CardHeader className="pb-3">
              <CardTitle className="flex items-center gap-2 text-base">
                <Music className="h-4 w-4" /> Ambient Sounds
              </CardTitle>
            </CardHeader>
            <CardContent>
              <div className="grid grid-cols-3 gap-2">
                {AMBIENT_SOUNDS.map((sound) => (
                  <button
                    key={sound.id}
                    type="button"
                    aria-pressed={ambientSound === sound.id}
                    onClick={() => setAmbientSound(ambientSound === sound.id ? null : sound.id)}
                    className={cn(
                      "flex flex-col items-center gap-1 rounded-lg border p-3 transition-colors duration-200",
                      ambientSound === sound.id
                        ? "border-primary/30 bg-primary/20"
                        : "border-transparent bg-secondary/30 hover:bg-secondary/50",
                    )}
                  >
                    <span className="text-2xl">{sound.icon}</span>
                    <span className="text-xs">{sound.label}</span>
                  </button>
                ))}
              </div>
            </CardContent>
          </Card>

          <Card>
            <CardHeader className="pb-3">
              <CardTitle className="flex items-center gap-2 text-base">
                <Zap className="h-4 w-4" /> Quick Actions
              </CardTitle>
            </CardHeader>
            <CardContent className="space-y-2">
              <Button variant="outline" size="sm" className="w-full justify-start gap-2" onClick={onBreak}>
                <Coffee className="h-4 w-4" /> Take a break (5m)
              </Button>
              <Button
                variant={isFocusMode ? "secondary" : "outline"}
                size="sm"
                className="w-full justify-start gap-2"
                onClick={() => setIsFocusMode(!isFocusMode)}
              >
                <Brain className="h-4 w-4" />
                {isFocusMode ? "Disable" : "Enable"} Focus Mode
              </Button>
            </CardContent>
          </Card>

          {sessions.length > 0 && (
            <Card>
              <CardHeader className="pb-3">
                <CardTitle className="flex items-center gap-2 text-base">
                  <BarChart3 className="h-4 w-4" /> Recent Sessions
                </CardTitle>
              </CardHeader>
              <CardContent>
                <div className="max-h-40 space-y-2 overflow-y-auto" data-testid="recent-sessions">
                  {sessions.slice(0, RECENT_SESSIONS).map((s) => (
                    <div key={s.id} className="flex items-center justify-between text-sm">
                      <span className="text-muted-foreground">{formatDate(s.started_at)}</span>
                      <Badge variant="outline" className="text-[10px]">
                        {minutesLabel(s.duration)}
                      </Badge>
                    </div>
                  ))}
                </div>
              </CardContent>
            </Card>
          )}
        </motion.div>
      </div>
    </div>
  );
}

function Stat({ value, label, className }: { value: string; label: string; className: string }) {
  return (
    <div>
      <div className={cn("text-2xl font-bold", className)}>{value}</div>
      <div className="text-xs text-muted-foreground">{label}</div>
    </div>
  );
}
