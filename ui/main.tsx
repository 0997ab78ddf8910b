import './core/look.css';
import { startPage } from './core/start';

startPage(document.getElementById('root'));
