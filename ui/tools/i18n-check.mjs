#!/usr/bin/env node
// Compares every language's catalogs with the English ones: keys missing, keys English does not
// have, and `{{placeholders}}` that differ. Exits with status 1 when anything is found.
//
// Plural keys are checked against each language's own plural rules: Japanese needs only `_other`,
// English `_one` and `_other`; a `_zero` variant is required wherever English has one.
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const uiRoot = join(dirname(fileURLToPath(import.meta.url)), '..');
const localesDir = join(uiRoot, 'i18n', 'locales');
const languagesSource = readFileSync(join(uiRoot, 'i18n', 'languages.ts'), 'utf8');

function listConstant(name) {
  const match = new RegExp(`${name} = \\[([^\\]]*)\\]`).exec(languagesSource);
  if (!match) throw new Error(`${name} not found in i18n/languages.ts`);
  return [...match[1].matchAll(/'([^']+)'/g)].map((m) => m[1]);
}

const LANGUAGES = listConstant('SUPPORTED_LANGUAGES');
const NAMESPACES = listConstant('NAMESPACES');
const REFERENCE = 'en';
const PLURAL_SUFFIX = /_(zero|one|two|few|many|other)$/;

const problems = [];
const report = (language, text) => problems.push(`${language}: ${text}`);

function flatten(tree, prefix, out) {
  for (const [name, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${name}` : name;
    if (typeof value === 'string') out.set(path, value);
    else if (value && typeof value === 'object' && !Array.isArray(value)) flatten(value, path, out);
    else report('?', `${path} is neither a text nor an object`);
  }
  return out;
}

function loadLanguage(language) {
  const keys = new Map();
  for (const namespace of NAMESPACES) {
    const file = join(localesDir, language, `${namespace}.json`);
    if (!existsSync(file)) {
      report(language, `catalog file ${namespace}.json is missing`);
      continue;
    }
    let tree;
    try {
      tree = JSON.parse(readFileSync(file, 'utf8'));
    } catch (error) {
      report(language, `${namespace}.json is not valid JSON (${error.message})`);
      continue;
    }
    for (const [path, text] of flatten(tree, '', new Map())) keys.set(`${namespace}:${path}`, text);
  }
  return keys;
}

const placeholders = (text) =>
  [...new Set([...text.matchAll(/\{\{\s*([\w.]+)[^}]*\}\}/g)].map((m) => m[1]))].sort();

// CLDR's "many" form of French, Spanish, Italian and Portuguese only covers round millions; the
// application reads it as "other" (see i18n/i18n.ts), so catalogs never need it.
function requiredPluralForms(language, reference, base) {
  const forms = new Set(new Intl.PluralRules(language).resolvedOptions().pluralCategories);
  forms.delete('many');
  forms.add('other');
  if (reference.has(`${base}_zero`)) forms.add('zero');
  return forms;
}

const present = existsSync(localesDir) ? readdirSync(localesDir) : [];
for (const language of LANGUAGES) if (!present.includes(language)) report(language, 'no catalog directory');
for (const directory of present)
  if (!LANGUAGES.includes(directory)) report(directory, 'not a supported language');

const reference = loadLanguage(REFERENCE);
const pluralBases = new Set(
  [...reference.keys()].filter((k) => PLURAL_SUFFIX.test(k)).map((k) => k.replace(PLURAL_SUFFIX, '')),
);

for (const language of LANGUAGES.filter((l) => l !== REFERENCE && present.includes(l))) {
  const catalog = loadLanguage(language);
  const expected = new Map();
  for (const [key, text] of reference) if (!PLURAL_SUFFIX.test(key)) expected.set(key, text);
  for (const base of pluralBases) {
    for (const form of requiredPluralForms(language, reference, base)) {
      expected.set(
        `${base}_${form}`,
        reference.get(`${base}_${form}`) ?? reference.get(`${base}_other`) ?? '',
      );
    }
  }
  for (const [key, referenceText] of expected) {
    const text = catalog.get(key);
    if (text === undefined) {
      report(language, `missing ${key}`);
      continue;
    }
    const mine = placeholders(text).join(', ');
    const theirs = placeholders(referenceText).join(', ');
    if (mine !== theirs) report(language, `${key} has placeholders [${mine}] where English has [${theirs}]`);
  }
  for (const key of catalog.keys()) {
    const knownPlural = PLURAL_SUFFIX.test(key) && pluralBases.has(key.replace(PLURAL_SUFFIX, ''));
    if (!expected.has(key) && !knownPlural) report(language, `${key} does not exist in English`);
  }
}

if (problems.length > 0) {
  console.error(problems.join('\n'));
  console.error(`\n${problems.length} catalog problem(s) found.`);
  process.exit(1);
}
console.log(
  `Catalogs consistent: ${LANGUAGES.length} languages, ${NAMESPACES.length} namespaces, ${reference.size} English keys.`,
);
