/** The eight prepared steps of the Game Design Document template, in order. */
export const GDD_SECTIONS: { title: string; instructions: string }[] = [
  {
    title: "Core Concept",
    instructions:
      "What is the game? Describe the genre, target audience, and an elevator pitch in 2-3 sentences.",
  },
  {
    title: "Core Loop",
    instructions:
      "The central gameplay loop: what does the player do every minute, every hour, every session?",
  },
  {
    title: "Mechanics & Systems",
    instructions:
      "Main gameplay systems: combat, progression, economy, crafting, AI. One paragraph per system.",
  },
  {
    title: "World & Level Design",
    instructions:
      "World structure, biomes, level layout (open world / linear / hub). Describe the first level.",
  },
  {
    title: "Art Style & Tone",
    instructions:
      "Visual style references, color palette, mood. Character and environment art direction.",
  },
  {
    title: "Audio & Music",
    instructions:
      "Soundtrack direction, SFX style, voice acting (if any). Reference tracks or examples.",
  },
  {
    title: "UI / UX",
    instructions:
      "HUD elements, menu flow, accessibility considerations. Wireframes or text description.",
  },
  {
    title: "Monetization & Scope",
    instructions:
      "F2P / premium, DLC plans. MVP scope, milestones, team size, and target platform.",
  },
];
